// The record is a plain value holder; this unit keeps it a target of its own for the build.
#include "controls/ImgViewerStatus.h"
