#pragma once
// The automation members of the layer Booleans and the negative conversion: IntersectLayers
// (Region Clipping, true when done), LayersOr, LayersAnd and LayersMinus (the operation's count,
// 0 after an error) and ConvertNegativeToPositive (a layer list text: "All", or numbers and
// ranges; an invalid list is the empty set). Every layer number is checked first (error 158,
// then false or 0). User-interface thread only.

void install_layer_boolean_members();
