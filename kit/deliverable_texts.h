#pragma once
// The publisher's and rights holder's texts that this edition of the product carries: the
// publisher block of CRKMAIN's title screen, the launcher's credit lines, and the notice word
// and reserved-rights phrase of a wine disk's notice screen. The publisher is our own
// small imprint; change these lines, and nothing else, to rebrand an edition.

#include <array>
#include <string_view>

namespace corklore::deliverable {

// CRKMAIN's title screen, rows 3-7 in the Prompt style, each centred: a heading announcing
// the publisher, its name, two address lines and a telephone line.
inline constexpr std::array<std::string_view, 5> kPublisherLines = {
    "Published by",           "Corklore Software",        "14 Barrel Lane, Suite 3",
    "Vinton Falls, OR 97999", "Telephone (555) 010-2211",
};

// The customary notice word and reserved-rights phrase, shared by the launcher and the wine
// disk's notice screen.
inline constexpr std::string_view kNoticeWord = "Copyright";
inline constexpr std::string_view kReservedRights = "All Rights Reserved";

// The launcher's title screen (rows 5 and 16-19).
inline constexpr std::string_view kLauncherPublisher = "Corklore Software presents";
inline constexpr std::string_view kLauncherNotice = "Copyright (C) 1986, 1987 by";
inline constexpr std::string_view kRightsHolder = "Corklore Software";
inline constexpr std::string_view kRightsHolderCity = "Vinton Falls, Oregon";
inline constexpr std::string_view kLauncherReservedRights = kReservedRights;

}  // namespace corklore::deliverable
