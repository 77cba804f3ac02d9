#pragma once

#include <boost/outcome/result.hpp>

#include <system_error>

namespace aerohub {

namespace outcome = BOOST_OUTCOME_V2_NAMESPACE;

// A value or the reason there is none; the bridge's failures travel as these, never as exceptions.
template <typename T, typename E = std::error_code>
using Result = outcome::result<T, E, outcome::policy::terminate>;

}  // namespace aerohub
