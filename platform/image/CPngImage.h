#pragma once

#include "platform/image/CDibImage.h"
