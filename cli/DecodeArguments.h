#pragma once

#include <QString>
#include <QStringList>

// How the files named on the command line are read.
enum class InputFormat { Auto, Kiss, Satnogs };

struct DecodeArguments {
    enum class Action { Help, Version, Hex, Files };

    Action action = Action::Files;
    InputFormat format = InputFormat::Auto;
    QString outputPath;  // empty: standard output
    QStringList items;   // the frames of --hex, or the files in the order given
    QString error;       // not empty: the arguments cannot be run, and this says why
};

extern const char kDecodeUsage[];

// Reads the arguments after the program name. --help and --version win wherever they
// stand; --hex must come first and takes every argument after it as a frame.
DecodeArguments ParseDecodeArguments(const QStringList& arguments);
