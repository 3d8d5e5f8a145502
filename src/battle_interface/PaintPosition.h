#pragma once
// PaintPosition shares its header with FieldPosition: each converts into the other.
#include "battle_interface/FieldPosition.h"
