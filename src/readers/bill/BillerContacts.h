#pragma once

// Contact details printed on the billers' bills, written as the keyword tables match them: a
// telephone number as its ten digits run together, web and e-mail pieces in capitals.
// Lydec's and Redal's customer-service numbers and Lydec's addresses are the ones the billers
// publish; the ONEE number and e-mail and Redal's second number are stand-ins to be replaced by the
// ones on a current bill. An e-mail keyword may only hold letters, "." and "@": the matched text
// keeps nothing else.
namespace orvid::bill {

inline constexpr char kLydecPhone[] = "0522312020";
inline constexpr char kLydecWebStart[] = "WWW.";
inline constexpr char kLydecMailbox[] = "CONTACT@";
inline constexpr char kLydecMailDomainEnd[] = "CO.MA";

inline constexpr char kRedalPhone[] = "0537202080";
inline constexpr char kRedalSecondPhone[] = "0537202020";

inline constexpr char kOneePhone[] = "0802000802";
inline constexpr char kOneeMail[] = "RELATIONCLIENT@ONEE.MA";

}  // namespace orvid::bill
