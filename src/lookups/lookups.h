#pragma once
// Lookup grids: the product, customer and vendor lookups.
void prodload();
void CustLoad();
void vendLoad();
