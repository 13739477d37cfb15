#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// A file of tests/fixtures.
inline QString fixture(const QString& name)
{
    return QStringLiteral(VORNAK_FIXTURES "/") + name;
}

// The whole file, which the test expects to be readable.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}
