/*
 * Writes one map file from one source CSV, or walks the same source to collect its stored codes.
 * Run creates the output, and for each record NextRecord delivers it writes the number and then
 * the other items. Fields gather in line_, EndField turns a finished line into CP932 bytes in
 * pending_, and Flush hands those to output_ in blocks. source_ holds the current record, so
 * Get_Data and Get_Data9 answer for the line NextRecord read last. A failure on the way sets
 * writeFailed_, which stops the loop and makes Run cancel the output instead of putting it in
 * place.
 */
#include "platform/outside_headers.h"

#include "mapexp/map_info_run.h"

#include "common/lookup_helpers.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "masters/code_lists.h"
#include "masters/stored_pairs.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <cmath>

namespace mapexp {

namespace {

// 65,536 bytes: pending_ grows to at least this size before it is written, except at the end of
// the run.
constexpr qsizetype kBlock = 1 << 16;

// A rounded whole number serves as the hash key, so 201 and 201.4 share one cached name.
qint64 keyOf(double code) { return static_cast<qint64>(vb::roundHalfEven(code)); }

}  // namespace

std::int32_t SourceColumnOf(const QString& cellText)
{
    double v = 0;
    try {
        v = vb::Val(cellText);
    } catch (const vb::Error&) {
        return 0;
    }
    // Written as a negated test so that NaN fails it too. The upper bound keeps the cast below in
    // range. The test comes before the rounding, so 0.6 gives 0 and not 1, while 2.5 gives 2 and
    // 3.5 gives 4.
    if (!(v >= 1) || v > 2147483647.0) return 0;
    return static_cast<std::int32_t>(vb::roundHalfEven(v));
}

MapInfoRun::MapInfoRun(const RunChoices& choices) : choices_(choices)
{
    // Built once from the run's own copy of the choices; AppraiserName and AddStoredPairs both use
    // this path.
    appraiserMaster_ =
        kelst::CodeMasterFilePath(choices_.codeFolder, 4, static_cast<int>(vb::roundHalfEven(choices_.prefectureCode)));
}

// Closes the source also when an exception left a method before its own CloseText.
MapInfoRun::~MapInfoRun() { source_.CloseText(); }

double MapInfoRun::Get_Data9(int row) const
{
    // The columns array has one slot more than there are items, so that row n sits at index n and
    // slot 0 stays unused. This test keeps the index inside it.
    if (row < 1 || row > kItemCount) return 0;
    const std::int32_t column = choices_.columns[static_cast<std::size_t>(row)];
    if (column < 1) return 0;
    return SourceNumber(source_.COLDATA(column).toText());
}

QString MapInfoRun::Get_Data(int row) const
{
    if (row < 1 || row > kItemCount) return QString();
    const std::int32_t column = choices_.columns[static_cast<std::size_t>(row)];
    if (column < 1) return QString();
    // Blanks stay in the text. A "長方形" with a trailing blank therefore misses the list in
    // NormaliseShape and is written as an empty field.
    return source_.COLDATA(column).toText();
}

void MapInfoRun::EndField(bool last)
{
    // One field of a line, the last, has to be written with last set. Without it the line would
    // never be closed and the next record would run on in it.
    if (!last) {
        line_ += u',';
        return;
    }
    line_ += QStringLiteral("\r\n");
    pending_ += text::toCp932(line_);
    line_.clear();
    // The result can be dropped because writeFailed_ keeps a failure, and Run asks it before the
    // next record.
    Flush(false);
}

bool MapInfoRun::Flush(bool force)
{
    // A failure is final: later calls write nothing more and keep answering false.
    if (writeFailed_) return false;
    // With nothing waiting this is a success, forced or not. Unforced, 65,535 bytes still wait and
    // 65,536 are written.
    if (pending_.isEmpty() || (!force && pending_.size() < kBlock)) return true;
    // A short write counts as a failure, since the file would lack part of a line.
    if (output_->write(pending_) != pending_.size()) writeFailed_ = true;
    pending_.clear();
    return !writeFailed_;
}

void MapInfoRun::WriteNumberField(double value, bool last)
{
    line_ += NumberFieldText(value);
    EndField(last);
}

void MapInfoRun::WriteCodeField(double value, int digits, bool last)
{
    line_ += CodeFieldText(value, digits);
    EndField(last);
}

void MapInfoRun::WriteTextField(const QString& text, bool last)
{
    line_ += TextFieldText(text);
    EndField(last);
}

void MapInfoRun::WriteTitleLine()
{
    // An empty name still gives its field, so the titles stay above their columns. With no names
    // at all nothing is written, not even a line end.
    for (qsizetype i = 0; i < choices_.itemNames.size(); ++i)
        WriteTextField(choices_.itemNames[i], i + 1 == choices_.itemNames.size());
}

void MapInfoRun::WriteMunicipalityNames(double prefectureCode, double municipalityCode)
{
    // The municipality alone is enough as the key because the prefecture is the same for the whole
    // run. An empty name is cached as well, so an unknown code is looked up once.
    const qint64 key = keyOf(municipalityCode);
    auto found = municipalityNames_.constFind(key);
    if (found == municipalityNames_.constEnd())
        found =
            municipalityNames_.insert(key, DAV_EVI::LookupCodeItem(static_cast<int>(vb::roundHalfEven(prefectureCode)),
                                                                   municipalityCode, QStringLiteral("項目２")));
    WriteTextField(*found);
    // The master's name fills item 9 alone; item 10 still needs its empty field, or the later
    // items would move one column to the left.
    WriteTextField(QString());
}

QString MapInfoRun::AppraiserName(double code)
{
    // Cached like the municipality names, with the name already trimmed.
    const qint64 key = keyOf(code);
    auto found = appraiserNames_.constFind(key);
    if (found == appraiserNames_.constEnd())
        found = appraiserNames_.insert(
            key, vb::Trim(kl_mst::LookupCodeName(appraiserMaster_, code, QStringLiteral("IDX2"))));
    return *found;
}

// Expects item 1 to be in line_ already. Each item has to write exactly one field, in item order,
// because a field's place in the line is all that tells the reader which item it is.
void MapInfoRun::WriteRecordLine()
{
    const RunChoices& c = choices_;
    // The era code is the year before the era's first year, so 令和 7 gives 2018 + 7 = 2025.
    WriteNumberField(c.eraCode + c.eraYear);  // 2
    WriteCodeField(c.prefectureCode, 2);      // 3
    const double municipality = Get_Data9(4);
    WriteCodeField(municipality, 3);                        // 4
    WriteCodeField(Get_Data9(5), 2);                        // 5
    WriteCodeField(Get_Data9(6), 3);                        // 6
    WriteCodeField(Get_Data9(7), 1);                        // 7
    WriteTextField(c.prefectureName);                       // 8
    const QString city = Get_Data(9), ward = Get_Data(10);  // 9, 10
    // One name from the source is enough to keep both fields as the source has them. The master is
    // asked only when both are empty.
    if (!city.isEmpty() || !ward.isEmpty()) {
        WriteTextField(city);
        WriteTextField(ward);
    } else {
        WriteMunicipalityNames(c.prefectureCode, municipality);
    }
    // Items without a case of their own, such as 11 to 13, are copied as text by the default
    // branch.
    for (int item = 11; item <= 55; ++item) {
        switch (item) {
        case 14:
        case 15:
        case 16:
        case 17:
        case 19:
        case 20:
        case 23:
        case 24:
        case 27:
        case 37:
        case 41:
        case 42:
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
        case 53: WriteNumberField(Get_Data9(item)); break;
        case 18: WriteTextField(NormaliseShape(Get_Data(item))); break;
        case 25: WriteTextField(NormaliseRoadKind(Get_Data(item))); break;
        case 29: WriteTextField(NormalisePaving(Get_Data(item))); break;
        case 31: WriteTextField(NormaliseSideRoad(Get_Data(item))); break;
        case 32: WriteTextField(NormaliseGas(Get_Data(item))); break;
        case 33: WriteTextField(NormaliseWater(Get_Data(item))); break;
        case 34: WriteTextField(NormaliseSewer(Get_Data(item))); break;
        // Goes through the number so that a source text such as " 2 " arrives as the plain "2" the
        // rule compares.
        case 36: WriteTextField(NormaliseProximity(vb::Variant(Get_Data9(item)).toText())); break;
        case 38: WriteTextField(NormaliseZoning(Get_Data(item))); break;
        case 40: WriteTextField(NormaliseFireZone(Get_Data(item))); break;
        case 45: WriteTextField(NormaliseAreaClass(Get_Data(item))); break;
        case 46: {
            double code = Get_Data9(46);
            // A code given by the source wins. Only a 0 is replaced by the code derived from item
            // 45, so 市街化調整 gives 3; when item 45 gives nothing either, 0 is written.
            if (code == 0) code = GetAreaClassCode(NormaliseAreaClass(Get_Data(45)));
            WriteNumberField(code);
            break;
        }
        default: WriteTextField(Get_Data(item)); break;
        }
    }
    // Comes from the prefecture chosen for the run; a column mapped to this item is not read.
    WriteNumberField(GetRegionCode(c.prefectureCode));  // 56
    WriteNumberField(Get_Data9(57));                    // 57
    WriteNumberField(Get_Data9(58));                    // 58
    WriteNumberField(Get_Data9(59));                    // 59
    WriteTextField(Get_Data(60));                       // 60
    const double appraiser = Get_Data9(61);
    WriteNumberField(appraiser);                                                        // 61
    WriteTextField(c.appraiserNameFromCode ? AppraiserName(appraiser) : Get_Data(62));  // 62
    // The constant 1 is the last field, and its true ends the line.
    WriteNumberField(1, true);                                                          // 63
}

bool MapInfoRun::NextRecord()
{
    // A source refused half way (a line no record can be) reads as ended: said.
    const auto stopped = [this] {
        return vb::Error(vb::err::InputPastEnd, source_.Refusal().isEmpty()
                                                    ? QStringLiteral("取込元ファイルを最後まで読めませんでした。")
                                                    : source_.Refusal());
    };
    // Asked before the loop because EOFText may already be true after a refusal, and the source
    // would then pass for one that simply ended.
    if (!source_.Refusal().isEmpty()) throw stopped();
    while (!source_.EOFText()) {
        // A source that stops reading half way would give a file that looks whole.
        if (source_.FileReadExNonObj(false, QStringLiteral(",")) != 0) throw stopped();
        if (source_.ColCnt() < 1) continue;
        if (choices_.limitToAppraiser) {
            double code = 0;
            try {
                // An unmapped or unreadable code counts as 0, so such a record passes only when
                // the chosen appraiser's code is 0 itself.
                code = vb::Val(Get_Data(61));
            } catch (const vb::Error&) {
                code = 0;
            }
            if (code != choices_.appraiserCode) continue;
        }
        // The record stays in source_ until the next call, which is what Get_Data and Get_Data9
        // rely on.
        return true;
    }
    return false;
}

QString MapInfoRun::MunicipalityFault() const
{
    // Given the text and not the number, because Get_Data9 turns an unreadable code into 0 and the
    // reason would be lost.
    return kl_mst::CodeDigitsFault(Get_Data(4), QStringLiteral("市区町村コード"));
}

bool MapInfoRun::AddStoredPairs(kl_mst::StoredPairList& pairs)
{
    if (!source_.ReadOpenText(choices_.sourcePath)) return true;  // read as one without records
    const int prefecture = static_cast<int>(vb::roundHalfEven(choices_.prefectureCode));
    const QString municipalities = kelst::CodeMasterFilePath(choices_.codeFolder, 3, prefecture);
    bool whole = true;
    try {
        source_.FileReadGetLine();  // the source's own header
        int number = 0;
        while (NextRecord()) {
            // The record's place among the records the run reads.
            const QString record = QStringLiteral("取込元データ %1件目").arg(++number);
            // The number has been raised already, so a record left out keeps its place: if the
            // second is left out, the next one is still named 3件目. Run numbers only the records it
            // writes, so the two counts can differ.
            if (const QString fault = MunicipalityFault(); !fault.isEmpty()) {
                pairs.Leave(record, fault);
                continue;
            }
            // Only a code of the master's own form is held against it: a wider code (one
            // that carries the prefecture's digits) is written whole and names no master row.
            const double municipality = Get_Data9(4);
            if (kl_mst::MunicipalityCodeFault(Get_Data(4), municipality, QString()).isEmpty())
                pairs.AddCode(kl_mst::CodeKind::Municipality, municipalities, municipality, record);
            // When the name comes from the code, the source's own name is not used, so only the
            // code is added.
            if (choices_.appraiserNameFromCode)
                pairs.AddCode(kl_mst::CodeKind::Appraiser, appraiserMaster_, Get_Data9(61), record);
            else pairs.Add(kl_mst::CodeKind::Appraiser, appraiserMaster_, Get_Data9(61), Get_Data(62), record);
        }
    } catch (const std::exception&) {
        // The pairs added up to this point stay in the list; the false result tells the caller
        // that they are not all.
        whole = false;
    }
    source_.CloseText();
    return whole;
}

QString MapInfoRun::Refusal() const { return source_.Refusal(); }

RunResult MapInfoRun::Run()
{
    // line_, pending_ and writeFailed_ are not set back here, so an object serves for one run.
    RunResult result;
    const QString outputPath = fs::resolve(choices_.outputPath);
    output_ = std::make_unique<fs::SaveFile>(outputPath);
    // Nothing lands in the file's place until the whole file is written.
    output_->setDirectWriteFallback(false);
    if (!output_->open(QIODevice::WriteOnly)) {
        output_.reset();
        result.status = RunStatus::CannotCreate;
        return result;
    }
    // A source that cannot be opened reads as one without records.
    const bool sourceOpen = source_.ReadOpenText(choices_.sourcePath);
    // Written even when the source could not be opened; the file then holds the title line alone.
    if (choices_.titleLine) WriteTitleLine();
    if (sourceOpen) {
        try {
            source_.FileReadGetLine();  // the source's own header
            // writeFailed_ is tested first, so that no further record is read once a write has
            // failed.
            while (!writeFailed_ && NextRecord()) {
                // Named before the run as left out: never written, and given no number.
                if (!MunicipalityFault().isEmpty()) continue;
                // Raised before it is written, so item 1 starts at 1 and has no gaps for records
                // left out.
                ++result.records;
                WriteNumberField(result.records);
                WriteRecordLine();
            }
        } catch (const std::exception&) {
            // A failure in reading uses the same flag as one in writing: Flush then answers false
            // and the output is cancelled below.
            writeFailed_ = true;
        }
    }
    // A source refused part way (a line no record can be) leaves no file behind, and
    // says why.
    result.refusal = source_.Refusal();
    source_.CloseText();
    // After a refusal the rest in pending_ is not written at all. Otherwise the forced Flush has
    // to come before commit, since the last block is usually smaller than kBlock.
    if (!result.refusal.isEmpty() || !Flush(true)) output_->cancelWriting();
    // commit renames the finished file into its place; after a failed write, or
    // when the rename fails, it leaves nothing behind.
    if (!output_->commit()) result.status = RunStatus::Failed;
    output_.reset();
    return result;
}

}  // namespace mapexp
