#pragma once
// A formatted result kept with the inputs it was made from. The status bar and the tray
// tip are refreshed ten times a second and mostly say what they said before; formatting
// numbers in the user's locale is what such a refresh costs, so it is done again only when
// an input changed. The locale is not an input: it is the program's for its whole run.

#include <optional>
#include <tuple>

namespace torvane {

template <typename Result, typename... Inputs>
class LastFormatted {
public:
    // format(inputs...) when an input differs from the last call's, else the last result.
    template <typename Format>
    const Result& get(Format&& format, const Inputs&... inputs) {
        if (!m_inputs || *m_inputs != std::tie(inputs...)) {
            m_result = format(inputs...);
            m_inputs.emplace(inputs...);
        }
        return m_result;
    }

private:
    std::optional<std::tuple<Inputs...>> m_inputs;
    Result m_result{};
};

}  // namespace torvane
