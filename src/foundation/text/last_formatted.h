#pragma once
// A formatted result kept with the inputs it was made from. The status bar, the tray tip
// and the transfer block are refreshed ten times a second and mostly say what they said
// before; formatting numbers in the user's locale is what such a refresh costs, so it is
// done again only when an input changed.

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

    // The next get() formats whatever its inputs.
    void forget() { m_inputs.reset(); }

private:
    std::optional<std::tuple<Inputs...>> m_inputs;
    Result m_result{};
};

}  // namespace torvane
