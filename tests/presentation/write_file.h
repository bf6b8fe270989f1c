#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace hm::testing {

// Writes bytes to a new file at path, failing the test when it can't.
inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace hm::testing
