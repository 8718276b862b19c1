#include "GraphFile.h"

// The graph formats by name alone, apart from the writers, so that a command line can be checked
// without linking what writes the files.

#include "platform/files/FileExtension.h"

#include <array>
#include <string>

namespace {

struct TGraphExtension {
    std::string_view Extension;
    TGraphFormat Format;
};

constexpr std::array<TGraphExtension, 3> Extensions = {{
    {".graphml", TGraphFormat::GraphMl},
    {".dot", TGraphFormat::Dot},
    {".json", TGraphFormat::Json},
}};

} // namespace

std::string GraphExtensionList(std::string_view separator, std::string_view last)
{
    std::string list;
    for (std::size_t i = 0; i < Extensions.size(); ++i) {
        if (i > 0)
            list += i + 1 == Extensions.size() ? last : separator;
        list += Extensions[i].Extension;
    }
    return list;
}

std::optional<TGraphFormat> GraphFormatOfPath(std::string_view path)
{
    for (const TGraphExtension& e : Extensions) {
        if (HasExtension(path, e.Extension))
            return e.Format;
    }
    return std::nullopt;
}
