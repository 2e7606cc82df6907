/*
 * Cuts a list at the separators found outside quotes, trims leading spaces and stores each
 * remaining piece converted.
 */
#include "engine/mail/CRecipients.h"

#include <algorithm>

#include "engine/mail/MailText.h"

namespace Zelto {

void CRecipients::AddRecipients(std::string_view list) {
    while (!list.empty()) {
        const std::string_view piece = list.substr(0, TFMail::FindOutsideQuotes(list, TFMail::SEPARATORS));
        // The last piece has no separator behind it, hence the cap.
        list.remove_prefix(std::min(piece.size() + 1, list.size()));
        if (const size_t start = piece.find_first_not_of(' '); start != std::string_view::npos) {
            mEntries.push_back(TFMail::ConvertEmailAddress(piece.substr(start)));
        }
    }
}

}  // namespace Zelto
