#pragma once

// The character sets in which card texts are compared and stored.
namespace orvid::card::charset {

inline constexpr char kDigits[] = "0123456789";
inline constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char kDigitsLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char kDigitsLettersBlank[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
inline constexpr char kLettersBlank[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
inline constexpr char kName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ- ";
// A holder's names as read: compound ones join their parts with a hyphen or an apostrophe
// (N'DIAYE); the apostrophe is read only to be dropped with the blanks around it.
inline constexpr char kPersonName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ-' ";
inline constexpr char kPlace[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ- ()";
inline constexpr char kAddress[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ()@,. ";
inline constexpr char kSex[] = "MF";

}  // namespace orvid::card::charset
