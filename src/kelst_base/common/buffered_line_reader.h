#pragma once
// Reads a file in large blocks and hands it out line by line or byte by byte, so
// that the text-file classes never make a system call per character. Lines are
// cut on the raw bytes: in code page 932 neither CR nor LF is ever the second byte
// of a double-byte character, so a cut never splits one.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace textio {

class BufferedLineReader {
public:
    enum class LineEnd {
        CrLfOrCr,  // CR LF or a lone CR ends a line; a lone LF is data
        CrLfOnly,  // only CR LF ends a line; lone CR and LF are data
    };

    explicit BufferedLineReader(qsizetype blockSize = 256 * 1024);

    // Opens the file read-only; false when it cannot be opened.
    bool open(const QString& path);
    // Reads from the bytes given instead of a file.
    void openBytes(const QByteArray& bytes);
    void close();
    bool isOpen() const { return file_.isOpen(); }

    // True when nothing is left to read. Throws vb::Error on a read error.
    bool atEnd();

    // The next line without its line end; false (and nothing read) at the end.
    // A line end at the very end of the file does not start a further line.
    // With a limit (0 or more), a line longer than limit bytes is not read whole:
    // line holds its first limit + 1 bytes, overlong() says so and the rest of it
    // stays unread. The buffer then never holds much more than the limit and one
    // block, whatever the file holds (a file without a line end of its kind).
    bool readLine(QByteArray& line, LineEnd mode, qsizetype limit = -1);
    // Whether the last line read was cut at the limit.
    bool overlong() const { return overlong_; }
    // Whether the last line read ended with a line end (not with the file).
    bool lineEnded() const { return lineEnded_; }

    // The bytes up to the first of stops (left unread) or the end, appended to out.
    // With more than limit bytes before it, out gets the first limit + 1 of them,
    // overlong() says so and the rest stays unread; with keep false they are counted
    // and dropped, not stored. False when nothing was left to read.
    bool readUntil(QByteArray& out, QByteArrayView stops, qsizetype limit, bool keep = true);

    // Everything not read yet (for files of the program's own; never for a file
    // from outside, which may not end).
    QByteArray readAll();

    // The next byte (0 … 255), or -1 at the end; peek leaves it unread.
    int peekByte();
    int getByte();

private:
    // Appends the next block to the buffer (dropping what has been read); false
    // when the file has nothing more.
    bool fill();

    QFile file_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qsizetype blockSize_;
    bool overlong_ = false;
    bool lineEnded_ = false;
};

}  // namespace textio
