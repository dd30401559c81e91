// What `orvid read` gives on the bundled card and passport as filmed: every field they print.
#pragma once
#include <map>
#include <string>

namespace orvid::bundled {

using Fields = std::map<std::string, std::string>;

// The Moroccan identity card, both sides.
inline const Fields kCardFields = {
    {"address", "45 AVENUE HASSAN II HAY RIAD RABAT"},
    {"birth_date", "23.04.1979"},
    {"birth_place", "MARRAKECH"},
    {"cin_id", "JA765432"},
    {"cin_id_back", "JA765432"},
    {"father_name", "MOHAMED"},
    {"first_name", "FATIMA ZAHRA"},
    {"last_name", "BENNANI"},
    {"mother_name", "KHADIJA ALAOUI"},
    {"register_civil", "456/1979"},
    {"sex", "F"},
    {"validity_date", "07.02.2031"},
    {"validity_date_back", "07.02.2031"},
};

// The Moroccan passport's data page.
inline const Fields kPassportFields = {
    {"birth_date", "17.05.1992"},
    {"cin_id", "BK382716"},
    {"country_code", "MAR"},
    {"document_number", "UZ4821736"},
    {"first_name", "MOHAMMED AMINE"},
    {"last_name", "EL AMRANI"},
    {"mrz_type", "P"},
    {"nationality", "MAR"},
    {"sex", "MALE"},
    {"validity_date", "06.09.2028"},
};

}  // namespace orvid::bundled
