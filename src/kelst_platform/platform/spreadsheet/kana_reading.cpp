#include "platform/outside_headers.h"

#include "platform/spreadsheet/kana_reading.h"

#include "platform/ui/missing_library.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QStringView>

#include <mecab.h>

#include <vector>

namespace spreadsheet {

namespace {

// Where Debian puts the UTF-8 build of IPADIC; the analyser's own configuration
// may point at another dictionary, whose features we could not read.
const char* const kIpadicFolders[] = {
    "/var/lib/mecab/dic/ipadic-utf8",
    "/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8",
    "/usr/lib/mecab/dic/ipadic-utf8",
    "/usr/share/mecab/dic/ipadic-utf8",
};

bool holdsKanji(QStringView s)
{
    for (const char32_t c : s.toUcs4())
        if (QChar::script(c) == QChar::Script_Han) return true;
    return false;
}

// IPADIC features: part of speech (4), conjugation (2), base form, reading,
// pronunciation. Unknown words carry only the first seven.
QString readingOf(const char* feature)
{
    const QList<QByteArray> parts = QByteArray(feature).split(',');
    if (parts.size() < 8 || parts[7] == "*" || parts[7].isEmpty()) return QString();
    return QString::fromUtf8(parts[7]);
}

}  // namespace

struct KanaReader::Impl {
    mecab_t* tagger = nullptr;
    ~Impl()
    {
        if (tagger) mecab_destroy(tagger);
    }
};

KanaReader::KanaReader(const QString& dictionaryFolder) : d_(std::make_unique<Impl>())
{
    if (!ui::LibraryReady(fs::Library::MeCab, &error_)) return;
    QByteArray folder = dictionaryFolder.toLocal8Bit();
    if (dictionaryFolder.isEmpty()) {
        for (const char* f : kIpadicFolders) {
            if (QFileInfo(QString::fromLatin1(f) + QStringLiteral("/sys.dic")).isFile()) {
                folder = f;
                break;
            }
        }
    }
    std::vector<QByteArray> args{QByteArray("mecab")};
    if (!folder.isEmpty()) {
        args.push_back("-d");
        args.push_back(folder);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    d_->tagger = mecab_new(int(argv.size()), argv.data());
    if (!d_->tagger) {
        // The analyser's own English is not passed on.
        error_ = QStringLiteral("読み仮名の辞書を開けません: ") + QString::fromLocal8Bit(folder);
    }
}

KanaReader::~KanaReader() = default;

bool KanaReader::IsReady() const { return d_->tagger != nullptr; }

QString KanaReader::Reading(const QString& text) const
{
    if (!d_->tagger || text.isEmpty()) return text;
    const QByteArray utf8 = text.toUtf8();
    const mecab_node_t* node = mecab_sparse_tonode2(d_->tagger, utf8.constData(), size_t(utf8.size()));
    if (!node) return text;
    QString out;
    out.reserve(text.size() * 2);
    for (; node; node = node->next) {
        if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE) continue;
        // Blanks the analyser skipped before the word are kept.
        if (node->rlength > node->length)
            out += QString::fromUtf8(node->surface - (node->rlength - node->length), int(node->rlength - node->length));
        const QString surface = QString::fromUtf8(node->surface, int(node->length));
        const QString reading = holdsKanji(surface) ? readingOf(node->feature) : QString();
        out += reading.isEmpty() ? surface : reading;
    }
    return out;
}

}  // namespace spreadsheet
