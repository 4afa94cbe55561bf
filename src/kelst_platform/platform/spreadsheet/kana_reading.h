#pragma once
// Kana readings of Japanese texts through the MeCab morphological analyser with the
// IPADIC dictionary.

#include <QString>

#include <memory>

namespace spreadsheet {

class KanaReader {
public:
    // Starts the analyser with the IPADIC dictionary of the system, or with the
    // dictionary in dictionaryFolder when one is given. A reader that could not
    // start is not ready; it then hands every text back unchanged.
    explicit KanaReader(const QString& dictionaryFolder = QString());
    ~KanaReader();
    KanaReader(const KanaReader&) = delete;
    KanaReader& operator=(const KanaReader&) = delete;

    bool IsReady() const;
    // Why the analyser could not start ("" when it did).
    QString LastError() const { return error_; }

    // The text with every word that holds a kanji replaced by the dictionary's
    // reading of it (katakana). Words without kanji (kana, letters, digits, signs)
    // and words the dictionary has no reading for stay as written.
    QString Reading(const QString& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    QString error_;
};

}  // namespace spreadsheet
