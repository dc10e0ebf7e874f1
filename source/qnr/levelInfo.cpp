// The level settings other parts read.
#include "qnr/levelInfo.h"

ColorI gCanvasClearColor(255, 0, 255, 255);
