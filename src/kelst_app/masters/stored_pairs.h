#pragma once
// Stored code pairs about to leave the program for an outside service (an upload, a
// web-map data set, a map-information file). Masters change under stored records in
// the normal course (a municipality renamed or merged away, an appraiser gone), and the
// records keep what they were saved with. Before anything is sent, every such record is
// named once, in one box, and the user chooses to send the records as stored or to
// stop; nothing is refused one record at a time.
//
//     kl_mst::StoredPairList stale;
//     for (… every record the run will send …)
//         stale.Add(kl_mst::CodeKind::Municipality, master, code, name, recordName);
//     if (!stale.AskToSend(QStringLiteral("送信"))) return;  // stopped: nothing sent

#include "masters/code_pair.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace kl_mst {

class StoredPairList {
public:
    // One stored pair of a record; record names the record for the user (its key).
    // Code 0 and a missing master pass; each master is read once.
    void Add(CodeKind kind, const QString& master, double code, const QString& name, const QString& record);
    // A stored code whose name the record does not carry: only that the master holds it.
    void AddCode(CodeKind kind, const QString& master, double code, const QString& record);

    // The records whose pairs the masters do not give, each once with its first such
    // pair, in the order met.
    const QStringList& Lines() const { return lines_; }
    bool Empty() const { return lines_.isEmpty(); }

    // True when nothing is stale, or when the user chose to send the records as stored
    // (はい); false (いいえ) to stop. verb: what the run does with them (送信, 出力).
    bool AskToSend(const QString& verb) const;

private:
    // The master's names, read once; nullptr when the master is missing.
    const std::map<double, QString>* namesOf(const QString& master);
    void addLine(const QString& record, const QString& why);

    std::map<QString, std::map<double, QString>> masters_;
    std::set<QString> records_;
    QStringList lines_;
};

}  // namespace kl_mst
