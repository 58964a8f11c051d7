/*
 * Keeps the wording as string views over literals, which live as long as the program, so a view
 * can be passed on without a copy. Constants that contain "%1" or "%2" are patterns for Fill,
 * which puts an address, a status code or an error text in their place. The constants without a
 * marker can be shown as they stand.
 */
#pragma once
// The texts of the component download: the dialog's title and status lines and its error messages.
// "%1" and "%2" are replaced textually.

#include <string>
#include <string_view>

namespace qlx::download_text {

inline constexpr std::string_view kTitle = "Flash Player Download";                             // 26044
inline constexpr std::string_view kCaption = "Macromedia Flash Player Download";                // dialog 20081
inline constexpr std::string_view kTerminate = "Terminate download";                            // 26032
inline constexpr std::string_view kConnectedTo = "Connected to %1";                             // 26033
inline constexpr std::string_view kReceiving = "Receiving...";                                  // 26034
inline constexpr std::string_view kRedirecting = "Redirecting to %1";                           // 26035
inline constexpr std::string_view kSending = "Sending request...";                              // 26036
inline constexpr std::string_view kResolving = "Resolving %1";                                  // 26037
inline constexpr std::string_view kGettingInformation = "Getting file information...";          // 26038
inline constexpr std::string_view kConnectFailed = "Failed to connect to %1.\n\n%2";            // 26039
inline constexpr std::string_view kInternetFailed = "Failed to connect to Internet.\n\n%1";     // 26040
inline constexpr std::string_view kStatusCode = "Error opening %1.\n\nThe server returned status code %2."; // 26041
inline constexpr std::string_view kOpenFailed = "Error opening %1.\n\n%2";                      // 26042
inline constexpr std::string_view kSendFailed = "Error sending request.\n\n%1";                 // 26043

// The dialog's fixed texts.
inline constexpr std::string_view kExplanation =
    "Macromedia Flash player is downloading to be installed on your computer. Please wait.";
inline constexpr std::string_view kProduct = "Macromedia Flash Player";
inline constexpr std::string_view kProgressLabel = "Download progress:";
inline constexpr std::string_view kRemainingLabel = "Download time remaining:";
inline constexpr std::string_view kCancel = "Cancel";

// Goes over the pattern once and does not look again at what it put in, so a marker inside an
// inserted value survives: Fill(kConnectedTo, "a%20b") gives "Connected to a%20b", where repeated
// replacing would eat the "%2". Without a second argument, "%2" is replaced by nothing.
inline std::string Fill(std::string_view text, std::string_view first, std::string_view second = {})
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' at the very end, or before a character other than 1 or 2, is ordinary text. The
        // length is tested first so that text[i + 1] is not read past the end.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace qlx::download_text
