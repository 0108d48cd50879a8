/*
 * Paints one sheet through four painters sharing an entry list; PlaceSprite stamps a picture and
 * records its rectangle, right and bottom edges exclusive.
 */
#include "sprites.h"

void PlaceSprite(Image& sheet, std::vector<SheetEntry>& entries, const std::string& name, int left, int top,
                 const Image& img) {
    sheet.Stamp(img, left, top);
    entries.push_back({name, left, top, left + img.w, top + img.h});
}

void PaintSprites(Image& sheet, std::vector<SheetEntry>& entries) {
    PaintBunnySprites(sheet, entries);
    PaintEffectSprites(sheet, entries);
    PaintItemSprites(sheet, entries);
    PaintFont(sheet, entries);
}
