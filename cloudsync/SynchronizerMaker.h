#pragma once

// The one place nimbrel gets its component from. Tests and test builds
// install their own maker; without one the WebDAV component is made.

#include "platform/cloud/ISynchronizer.h"

#include <functional>
#include <memory>

using SynchronizerMaker = std::function<std::shared_ptr<ISynchronizer>()>;
void SetSynchronizerMaker(SynchronizerMaker maker);
// nullptr when the component cannot be made.
std::shared_ptr<ISynchronizer> CreateSynchronizer();
