#pragma once

#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace kestrel::test {

// A full disk in a box: passes writes on to the file until a number of bytes went through,
// then fails as a full disk does. It can also take fewer bytes than offered per write, as a
// disk that fills up in the middle of a write does.
class FailDevice : public QIODevice
{
public:
    FailDevice(QIODevice& file, qint64 failAfter,
               qint64 mostPerWrite = std::numeric_limits<qint64>::max(), int code = ENOSPC)
        : m_file(file), m_failAfter(failAfter), m_mostPerWrite(mostPerWrite), m_code(code)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Counts the bytes passed on to the file where the test can read them after the writer
    // dropped the device.
    void countInto(qint64* written) { m_count = written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_written >= m_failAfter) {
            // 0 stands for a device that takes nothing and reports nothing.
            if (m_code == 0)
                return 0;
            setErrorString(QString::fromLocal8Bit(std::strerror(m_code)));
            return -1;
        }
        const qint64 n =
            m_file.write(data, std::min({length, m_failAfter - m_written, m_mostPerWrite}));
        if (n > 0) {
            m_written += n;
            if (m_count)
                *m_count = m_written;
        }
        return n;
    }

private:
    QIODevice& m_file;
    qint64 m_failAfter;
    qint64 m_mostPerWrite;
    int m_code;
    qint64 m_written = 0;
    qint64* m_count = nullptr;
};

} // namespace kestrel::test
