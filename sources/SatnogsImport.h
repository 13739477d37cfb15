#pragma once

#include <QByteArrayView>
#include <QString>

#include "core/RecordPipeline.h"
#include "sources/InputFile.h"

// Reads a SatNOGS export (one frame per line: 19 characters of reception time, a
// separator, the frame in hexadecimal) from its last line to its first, and hands every
// line's frame to the pipeline, with the line's time as its reception; a line equal to the
// one before it in the file is left out. Lines end with CR LF or LF; empty lines are no
// lines; the file itself is never written. A file is read a block at a time from its end;
// a pipe or FIFO, which has no end to read back from, is read whole first. `progress`
// hears the bytes read every 100 lines and may stop the reading. An unreadable export
// yields no lines; the result then says why (empty when it was read).
QString ImportSatnogsCsv(const QString& path, RecordPipeline& pipeline, const Progress& progress = {});
void ImportSatnogsBytes(QByteArrayView bytes, RecordPipeline& pipeline, const Progress& progress = {});
QString ImportSatnogsStream(const ReadBlock& read, RecordPipeline& pipeline, const Progress& progress = {});
