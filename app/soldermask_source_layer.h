#pragma once
// The main frame's service for the soldermask generator: the layer it starts with. From the
// current layer upward, the first layer of a pad or drill type (layer types 1 and 2), else the
// first of a mask type (9 and 10); when that layer is not active, the first active layer counted
// down from the highest used layer. 0 when there is none. The generator keeps the answer in its
// own layer variable. User-interface thread only.

int ChooseSoldermaskSourceLayer();
