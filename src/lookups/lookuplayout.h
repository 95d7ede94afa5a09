#pragma once
// The lookup layout record (LOOKUP.OPTIONS): which record is used, the built-in
// default, and how its numbers and flags read.
#include <QByteArray>
#include <cstdint>

class Operation;
class UniDynArray;

// Attributes of the layout record that the lookups read.
namespace layoutattr {
inline constexpr int ProdFields = 1, ProdCaptions = 2, ProdWidths = 3, ProdAligns = 4;
inline constexpr int SalesFields = 5, SalesCaptions = 6, SalesWidths = 7, SalesAligns = 8;
inline constexpr int ProdBoxes = 10, ProdModes = 11;
inline constexpr int CustFields = 15, CustCaptions = 16, CustWidths = 17, CustAligns = 18;
inline constexpr int CustBoxes = 20, CustModes = 21;
inline constexpr int VendFields = 25, VendCaptions = 26, VendWidths = 27, VendAligns = 28;
inline constexpr int VendBoxes = 30, VendModes = 31;
inline constexpr int TabPlacement = 35, PriceOnClick = 36;
inline constexpr int ProdPaneWidth = 37, ProdPaneHeight = 38;
inline constexpr int CustPaneWidth = 39, CustPaneHeight = 40;
inline constexpr int VendPaneWidth = 41, VendPaneHeight = 42;
inline constexpr int FirstPreset = 43;
inline constexpr int ProdExtraSql = 50, SalesExtraSql = 51, CustExtraSql = 53, VendExtraSql = 54;
}  // namespace layoutattr

// The layout record in use (layoutrecord) as a dynamic array.
UniDynArray lookupLayout();

// Builds the built-in default into defaultlayout.
void LookupDefaultLayout();
// The built-in default's text.
QByteArray lookupDefaultLayoutText();

// Chooses layoutrecord: the operator's record, else "DEFAULT", else the built-in
// default. False (after "Invalid Lookup Options file.") when no record with a product
// field can be had; the loader then stops.
bool SelectLookupLayout();

// A size attribute read whole as a number: its leading number rounded half to even,
// 0 when it has none; beyond 16 bits AppError 6.
int16_t layoutNumber(const QByteArray& text);
// Sets the six presets from attributes 43-48 (0 takes the default) and then the pane
// size from attributes widthAttr and heightAttr (0 takes preset 1), each a step of op:
// a number beyond 16 bits is reported there and, passed over, leaves its variable as it
// was (the default then applies to a 0). False when op has ended.
bool takeLayoutSizes(Operation& op, const UniDynArray& layout, int widthAttr, int heightAttr, int& width, int& height);
// A column width in twips as grid pixels (/15, halves to even). A width that is no
// number, an empty one included, is AppError 13.
int layoutColumnPixels(const QByteArray& twips);
// Attribute 36 is "C" as a whole: prices are shown on request.
bool pricesOnClick(const UniDynArray& layout);
