#pragma once

#include <QByteArrayView>
#include <QString>

#include "core/RecordPipeline.h"
#include "sources/InputFile.h"

class LocaleText;

// Reads a KISS log as it comes, block by block, with memory that does not grow with the
// log: a timestamp frame is the reception of the frames that follow, and every data frame
// goes to the pipeline without its command byte; bytes after the last FEND form no frame.
// A numeric timestamp is written as `locale`'s general date text. `progress` hears the bytes
// read after every block (of `total`, 0 when unknown) and may stop the reading. Says why the
// stream could not be read, if it could not.
QString ImportKissStream(const ReadBlock& read, qint64 total, RecordPipeline& pipeline, const LocaleText& locale,
                         const Progress& progress = {});

// The same over a file: an unreadable file yields no frames, and says why.
QString ImportKissFile(const QString& path, RecordPipeline& pipeline, const LocaleText& locale, const Progress& progress = {});

// The same over bytes already read.
void ImportKissBytes(QByteArrayView bytes, RecordPipeline& pipeline, const LocaleText& locale);
