// A picture file as the picture corrector loads it, with its own fallbacks
// through the image layer; its refusal message is answered at once.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "output/CPictureCorrector.h"
#include "platform/ui/MessageBox.h"

namespace fuzz {

int CorrectorPicture(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    // The first byte picks the name: the corrector treats PNG files apart.
    static const char* const names[] = {"input.png", "input.bmp", "input.emf", "input.jpg"};
    const char* name = names[data[0] % 4];
    CPictureCorrector corrector;
    if (corrector.LoadPicture(WriteScratch(name, data + 1, size - 1).c_str()))
        Reached();
    return 0;
}

} // namespace fuzz
