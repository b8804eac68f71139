#pragma once
// The sublayers of one layer keyed by their number, for callers that look sublayers up by number
// (saving by layer, layer reports). A later sublayer with the same number replaces an earlier
// one. The pointers stay the layer's: valid until the layer's sublayers change.

#include <map>

struct LAYER_DATA;
struct SUBLAYER;

std::map<int, SUBLAYER*> sublayer_map(const LAYER_DATA& layer);
