#pragma once
// Stored code pairs about to leave the program for an outside service (an upload, a
// web-map data set, a map-information file). Masters change under stored records in
// the normal course (a municipality renamed or merged away, an appraiser gone), and the
// records keep what they were saved with. Before anything is sent, every such record is
// named once, in one box, and the user chooses to send the records as stored or to
// stop; nothing is refused one record at a time. A record holding a code the receiving
// side cannot take is never sent; the same box names it as left out, and why.
//
//     kl_mst::StoredPairList stale;
//     for (… every record the run will send …) {
//         if (const QString fault = kl_mst::MunicipalityCodeFault(text, code, word); !fault.isEmpty())
//             stale.Leave(recordName, fault);   // the writer skips it too
//         else stale.Add(kl_mst::CodeKind::Municipality, master, code, name, recordName);
//     }
//     if (!stale.AskToSend(QStringLiteral("送信"))) return;  // stopped: nothing sent

#include "masters/code_pair.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace kl_mst {

// Why a municipality code cannot go to a receiver that keys its records on the
// prefecture's two digits and the municipality's three (the municipality number of
// the data files' names): stored is the code as the record holds it, code its number.
// Empty when the code is a whole number from 1 to 999. word names the code for the
// user ("市区町村コード").
QString MunicipalityCodeFault(const QString& stored, double code, const QString& word);

// Why a stored code cannot go into a code item of a file layout that writes the code's
// digits, zero-padded to at least so many and never cut (the map-information file's
// municipality code): a code that is not a whole number of 0 or more would be written
// as another code. Empty for such a number of any width, and for an empty field, which
// the layout writes as 0. word names the code for the user.
QString CodeDigitsFault(const QString& stored, const QString& word);

class StoredPairList {
public:
    // One stored pair of a record; record names the record for the user (its key).
    // Code 0 and a missing master pass; each master is read once.
    void Add(CodeKind kind, const QString& master, double code, const QString& name, const QString& record);
    // A stored code whose name the record does not carry: only that the master holds it.
    void AddCode(CodeKind kind, const QString& master, double code, const QString& record);
    // A record the run does not send at all: why says which of its codes the receiving
    // side cannot take. The record is not also named among the stale ones.
    void Leave(const QString& record, const QString& why);

    // The records whose pairs the masters do not give, each once with its first such
    // pair, in the order met.
    const QStringList& Lines() const { return lines_; }
    bool Empty() const { return lines_.isEmpty(); }
    // The records left out, each once with its reason, in the order met.
    const QStringList& LeftOut() const { return leftOut_; }

    // True when nothing is stale or left out, or when the user chose to send (the stale
    // records as stored, the rest without those left out: はい); false (いいえ) to stop.
    // verb: what the run does with them (送信, 出力).
    bool AskToSend(const QString& verb) const;

private:
    // The master's names, read once; nullptr when the master is missing.
    const std::map<double, QString>* namesOf(const QString& master);
    void addLine(const QString& record, const QString& why);

    std::map<QString, std::map<double, QString>> masters_;
    std::set<QString> records_;
    std::set<QString> left_;
    QStringList lines_;
    QStringList leftOut_;
};

}  // namespace kl_mst
