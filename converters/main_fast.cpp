// gamedata_converter_fast: the fast pass only, no full-crack retry.
#include "common/platform/console.h"
#include "converters/driver.h"

int main(int argc, char **argv)
{
    ConversionOptions options;
    options.full_crack_retry = false;
    return RunDriver(Platform::Utf8Arguments(argc, argv), options);
}
