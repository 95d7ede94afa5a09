#pragma once
// Lookup grids: the product, customer and vendor lookups and their filters.

// Opens the product lookup (or, when loaded, loads the due sales history).
void prodload();
// Opens the customer lookup, or refills and filters it when loaded.
void CustLoad();
// The same for vendors.
void vendLoad();
// Starts the sales-history query of lookupcustomer.
void loadsales();
// Filters the sales-history grid by the product bar's search boxes.
void yarprod_filtersales();
// Hides the product rows that do not match the product bar's search boxes.
void FilterProdRows();
// The same for the sales-history rows.
void FilterSalesRows();
