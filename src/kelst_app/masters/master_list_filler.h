#pragma once
// Filling the floating pick list from a master database kept outside the system (the
// direct-method, transaction and case masters): 25 kinds of list, each a fixed choice
// of table, fields, walk and item layout. The files are only read.

#include "masters/kl_mst.h"

#include <QString>

#include <cstdint>

namespace DAV_EVI {

// Fills the pick list from the master file DBNAME by list kind LISTTYPE (0–24) with a
// first column LISTBYTE bytes wide (code page 932). Kinds 21–24 first read the case
// database DBNAME2: its value table TABLENAME2, and for kind 23 the appraiser table,
// for kind 24 the number table TABLENAME1; kinds 22 and 23 keep the case records whose
// value 2 is KEYVALUE. Table names must name tables of the case database. Afterwards
// the pick-list state names the list.
void FillMasterList(kl_mst::PickListWindow& list, const QString& DBNAME, std::int16_t LISTTYPE, std::int16_t LISTBYTE,
                    const QString& DBNAME2, const QString& TABLENAME1, const QString& TABLENAME2, double KEYVALUE);

}  // namespace DAV_EVI
