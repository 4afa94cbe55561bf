#pragma once
// Hands the correction-rate list and the study-object price list to the memo-price
// print dialog, which starts them for every ticked municipality.

namespace representative {

void RegisterMunicipalityReports();

}  // namespace representative
