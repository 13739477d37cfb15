#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ui/ImportDialog.h"

namespace {

// The patterns of a dialog filter's first entry, "Name (*.a *.b)".
QStringList firstPatterns(const QString& filter)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(filter);
    return match.captured(1).split(u' ', Qt::SkipEmptyParts);
}

// Qt's own dialog ignores letter case, a desktop's own one may not: the patterns must
// find a file named in either case even where the case counts.
TEST(ImportDialog, TheFiltersFindNamesInEitherLetterCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"a.kss", "B.KSS", "c.csv", "D.CSV", "e.txt"})
        QFile(dir.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
    const auto listed = [&](ImportFormat format) {
        return QDir(dir.path()).entryList(firstPatterns(ImportFileFilter(format)),
                                          QDir::Files | QDir::CaseSensitive, QDir::Name | QDir::IgnoreCase);
    };
    EXPECT_EQ(listed(ImportFormat::Kiss), (QStringList{"a.kss", "B.KSS"}));
    EXPECT_EQ(listed(ImportFormat::Satnogs), (QStringList{"c.csv", "D.CSV"}));
}

} // namespace
