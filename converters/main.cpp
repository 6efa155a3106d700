// gamedata_converter: the full-crack retry on.
#include "common/platform/console.h"
#include "converters/driver.h"

int main(int argc, char **argv)
{
    ConversionOptions options;
    // Unlike the fast build, names the fast pass leaves unknown get the full pass.
    options.full_crack_retry = true;
    return RunDriver(Platform::Utf8Arguments(argc, argv), options);
}
