#pragma once

#include "stations/makeover/SaveFaceView.h"

// The show's screen: the finished look presented and graded.
class ShowView : public SaveFaceView {};
