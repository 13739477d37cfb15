#pragma once

#include <QStringList>

class QIODevice;
class QTextStream;

// vornak-decode without the process around it: arguments after the program name, the
// table to `out`, messages to `err`. Returns the exit status.
int RunDecodeCommand(const QStringList& arguments, QIODevice& out, QTextStream& err);
