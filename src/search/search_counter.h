#pragma once

namespace torvane {

// Numbers the searches of one connection: the first search is 1, closing a search
// never gives its number back.
class SearchCounter {
public:
    void reset() { m_value = 0; }
    int next() { return ++m_value; }
    int value() const { return m_value; }

private:
    int m_value = 0;
};

}  // namespace torvane
