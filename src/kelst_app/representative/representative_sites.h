#pragma once
// The list of key, large-representative and representative sites across the ticked
// municipalities of a data file: the municipalities of its title file, and the sites
// each municipality contributes (its key site by price or from the base-site file,
// then its group rows in group-code order) with location, use, price and block.

#include <QString>

#include <vector>

namespace representative {

// One municipality of the title file's サブテーブル１, with its mark.
struct Municipality {
    bool marked = false;
    double number = 0;
    QString name;
    double blockNumber = 0;
    QString block;  // 分科会
};

struct TitleMunicipalities {
    bool fileFound = false;  // kl_01.MDB exists
    std::vector<Municipality> rows;
};

// The municipalities of rows 1 to 150 with a number, in row order and without gaps;
// no row when the title record (頁番号 1) is missing.
TitleMunicipalities ReadMunicipalities(const QString& dataFileFolder);

// What to call up: "基準宅地", "大代表", "代表", and whether the key site comes from
// the base-site file kl_opt2.MDB ("基準宅地は､協会ファィル参照する").
struct LoadOptions {
    bool keySite = false;
    bool largeRepresentatives = false;
    bool representatives = false;
    bool keySiteFromBaseFile = false;
};

// One listed site: the columns 2 to 13 of the list.
struct ListedSite {
    double municipalityNumber = 0;
    QString municipality;
    QString siteNumber;
    double number1 = 0;
    double number2 = 0;
    QString location;    // 所在地番; empty without a site record
    QString useClass;    // 用途区分
    double price = 0;    // 今回標準価格A; 0 when missing or 0 (the cell stays empty)
    int groupClass = 0;  // 1 key site, 2 large representative, 3 representative
    QString groupCode;   // "000000000000" for a key site
    QString block;       // the site record's 分科会, else the municipality's block
    QString appraiser;   // 担当鑑定士
};

// The class text of column 10: "基準地", "大代表", "代表"; "" for any other class.
QString GroupClassText(int groupClass);
// The class a text of column 10 stands for: 1, 2, 3, or 0 for anything else.
int GroupClassOfText(const QString& text);

// Loads the sites of the marked municipalities, in municipality order, each
// municipality's key site before its group rows. Missing files are reported in
// warning boxes, one per file and municipality, and that part is skipped.
std::vector<ListedSite> LoadSites(const QString& dataFileFolder, const std::vector<Municipality>& municipalities,
                                  const LoadOptions& options);

}  // namespace representative
