/*
 * Defines the version record, which the attribute makes the compiler emit even when unreferenced.
 */
#include "viewer3d/osgood_version.h"

__attribute__((used)) const char k_osgood_version_info[] =
    "KRV-VERSION-INFO\nFileVersion=4.0.0\nProductName=Osgood 3D Viewer\n";
