#pragma once
// What each row of the layer bar shows, without a window: the row text with its markers, the
// kind of colour swatch, the name text and the tool tip, and the state word by which the bar
// notices that a row must be repainted. Row i of the bar shows layer i + 1. The process-wide
// state here is the set of layers that stay visible while stepping through layers and the
// letter shortcuts switch. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"
#include "view/layer_stepping.h"

#include <cstdint>

// The bar's letter keys N, S and V are on. Kept while the program runs; the settings file has
// no field for it.
extern bool g_layer_bar_shortcuts;

enum LAYER_SWATCH { SWATCH_SOLID, SWATCH_OUTLINE, SWATCH_HATCH, SWATCH_HIDDEN_EMPTY };

// ' ' no data; '?' the layer starts with a scratch part; '+' its polarity changes; else ' '.
char layer_polarity_marker(int layer);
// '>' while an insert tool is active on the visible layers of the enabled layers for insert
// (g_insert_layers), where the tool puts its elements; else ' '.
char layer_insert_marker(int layer);
// "%c%3d%c%c": insert marker, number, polarity marker, 'V' when the layer stays visible.
CString layer_row_text(int layer);
// Visible with data solid, visible empty an outline, hidden with data hatched, hidden empty an
// outline in the list's own colour.
LAYER_SWATCH layer_swatch(int layer);
// The file part of the layer's name, with the type after a blank when show_type is set and the
// type is not SIG; empty for an unnamed layer.
CString layer_row_name(int layer, bool show_type);
// "name (TYPE)", at most 79 characters.
CString layer_row_tip(int layer);
// High byte: bit 0 holds data, bit 1 visible; low byte: the polarity marker. With the name,
// colour and markers this is what a row shows, so a row whose word and text are unchanged
// needs no repaint.
uint16_t layer_row_state(int layer);
