/*
 * Defines the style interface's destructor, its only member defined out of line.
 */
#include "model/CellStyle.h"

CellStyle::~CellStyle() = default;
