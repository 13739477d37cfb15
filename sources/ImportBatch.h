#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "core/RecordPipeline.h"

class LocaleText;

// How a file's frames are read: as a KISS log, as a SatNOGS export, or by the file's name
// (files named *.csv, in any letter case, are SatNOGS exports, all others KISS logs).
enum class ImportFormat { Kiss, Satnogs, ByName };

bool IsSatnogsExport(ImportFormat format, const QString& path);

// Reads one file's frames into the pipeline; why it could not be read, if it could not.
QString ImportFile(const QString& path, ImportFormat format, RecordPipeline& pipeline, const LocaleText& locale,
                   const Progress& progress = {});

// Reads the files one after the other, the reception carried from file to file. `progress`
// hears the bytes read of all the files' sizes, and may stop the batch; `starting` hears of
// each file before it is read. Gives a note "could not read <path>: <why>" for every file
// that could not be read.
QStringList ImportFiles(const QStringList& files, ImportFormat format, RecordPipeline& pipeline, const LocaleText& locale,
                        const Progress& progress = {}, const std::function<void(const QString& path)>& starting = {});

// The files of a choice in the order they are read: alphabetical, letter case ignored.
QStringList InImportOrder(QStringList files);
