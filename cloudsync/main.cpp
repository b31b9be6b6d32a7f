// nimbrel, the cloud-share program the main program starts.
#include "cloudsync/CNimbrelApp.h"

int main(int argc, char** argv)
{
    return NimbrelMain(argc, argv);
}
