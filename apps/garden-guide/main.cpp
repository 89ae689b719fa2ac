#include "garden-guide/app_options.h"

int main(int argc, char** argv)
{
    auto parsed = garden::ParseCommandLine(argc, argv);
    if (auto* code = std::get_if<int>(&parsed)) {
        return *code;
    }
    return 0;
}
