#include "view/ELEMENT_VALUE.h"

ELEMENT_VALUE g_element_value;
