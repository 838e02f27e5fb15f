/*
 * Gives the switches their start values: scale 1, both flags off.
 */
#include "CommonClasses/CorePlatform/CommonProperties.h"

bool CommonProperties::ms_loadHDImages = false;
float CommonProperties::ms_nodeScale = 1.0f;
bool CommonProperties::ms_smallImages = false;
