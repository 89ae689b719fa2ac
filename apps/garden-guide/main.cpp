/*
 * Parses the command line, then either exits with the code it yields or runs the app.
 */
#include "garden-guide/app.h"
#include "garden-guide/app_options.h"

int main(int argc, char** argv)
{
    auto parsed = garden::ParseCommandLine(argc, argv);
    if (auto* code = std::get_if<int>(&parsed)) {
        return *code;
    }
    garden::App app(std::move(std::get<garden::AppOptions>(parsed)));
    return app.Run();
}
