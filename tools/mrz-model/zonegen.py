#!/usr/bin/env python3
"""Generates machine-readable zone lines for training and evaluating the zone model.

Every structured zone carries correct check digits; names come from many countries and are
padded or cut to the width of their field. A share of the lines are unstructured (random
characters, long filler runs) so that the model reads glyphs rather than learning where
letters and digits usually stand.

Output: one text file per rendered page (pages/NNNNN.txt, one zone line per text line) and a
manifest (pages.tsv) with the rendering settings of every page. Deterministic for a seed.
"""
import argparse
import os
import random

ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<"
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DIGITS = "0123456789"

# Surnames and given names as zones write them (upper case, transliterated, no accents).
SURNAMES = """
ERIKSSON MUSTERMANN BERTHIER MAENNIK MARTIN DUBOIS LEFEBVRE MOREAU GARCIA FERNANDEZ RODRIGUEZ
LOPEZ GONZALEZ SANCHEZ PEREZ MARTINEZ GOMEZ DIAZ ALVAREZ ROMERO SILVA SANTOS OLIVEIRA PEREIRA
COSTA FERREIRA RIBEIRO ALMEIDA CARVALHO ROSSI RUSSO FERRARI ESPOSITO BIANCHI ROMANO COLOMBO
RICCI MARINO GRECO BRUNO GALLO CONTI DEANGELIS MUELLER SCHMIDT SCHNEIDER FISCHER WEBER MEYER
WAGNER BECKER SCHULZ HOFFMANN SCHAEFER KOCH BAUER RICHTER KLEIN WOLF SCHROEDER NEUMANN
SCHWARZ ZIMMERMANN BRAUN KRUEGER HOFMANN HARTMANN LANGE SCHMITT WERNER KRAUSE SMITH JOHNSON
WILLIAMS BROWN JONES MILLER DAVIS WILSON ANDERSON TAYLOR THOMAS MOORE JACKSON WHITE HARRIS
THOMPSON ROBINSON CLARK LEWIS WALKER YOUNG ALLEN KING WRIGHT SCOTT HILL GREEN ADAMS NELSON
OCONNOR OBRIEN MURPHY KELLY WALSH BYRNE RYAN OSULLIVAN MCCARTHY DOYLE NOWAK KOWALSKI
WISNIEWSKI WOJCIK KOWALCZYK KAMINSKI LEWANDOWSKI ZIELINSKI SZYMANSKI WOZNIAK DABROWSKI
NOVAK SVOBODA NOVOTNY DVORAK CERNY PROCHAZKA KUCERA HORVATH NAGY KOVACS TOTH SZABO VARGA
KISS MOLNAR NEMETH POPESCU POPA IONESCU CONSTANTIN DUMITRU STAN GHEORGHE IVANOV PETROV
SIDOROV SMIRNOV KUZNETSOV POPOV VASILIEV SOKOLOV MIKHAILOV NOVIKOV FEDOROV MOROZOV VOLKOV
ALEKSEEV LEBEDEV SEMENOV EGOROV PAVLOV KOZLOV STEPANOV NIKOLAEV ORLOV ANDREEV MAKAROV
SHEVCHENKO BONDARENKO KOVALENKO TKACHENKO KRAVCHENKO OLIINYK MELNYK PAPADOPOULOS
PAPAGEORGIOU OIKONOMOU GEORGIOU NIKOLAIDIS YILMAZ KAYA DEMIR SAHIN CELIK YILDIZ YILDIRIM
OZTURK AYDIN OZDEMIR ARSLAN DOGAN KILIC ASLAN CETIN KARA KOC KURT OZKAN SIMSEK ELALAOUI
BENALI ELIDRISSI BENNANI ALAOUI TAZI BERRADA CHRAIBI ELFASSI BENJELLOUN ELAMRANI OUAZZANI
LAHLOU SEBTI TAHIRI BOUZIDI MANSOURI HADDAD KHOURY NASSAR SALEH HASSAN HUSSEIN ABDULLAH
ALRASHID ALMANSOURI ALHASHIMI ELSAYED MOHAMED AHMED MAHMOUD IBRAHIM MOSTAFA ABDELRAHMAN
KOUASSI KONAN KOFFI YAO NGUESSAN KOUAME TRAORE COULIBALY OUATTARA DIALLO TOURE KONE
CAMARA BAMBA DIABATE SANOGO FOFANA DOUMBIA KEITA DIARRA SYLLA NDIAYE DIOP FALL SARR SOW
BA GUEYE FAYE CISSE MBAYE OKAFOR OKONKWO ADEYEMI OLUWASEUN BELLO MUSA ABUBAKAR MWANGI
OTIENO KAMAU WANJIKU OCHIENG MUTUA KIPCHOGE NKOSI DLAMINI NDLOVU MTHEMBU ZULU KHUMALO
MOKOENA MOLEFE WANG LI ZHANG LIU CHEN YANG HUANG ZHAO WU ZHOU XU SUN MA ZHU HU GUO HE GAO
LIN LUO ZHENG LIANG SATO SUZUKI TAKAHASHI TANAKA WATANABE ITO YAMAMOTO NAKAMURA KOBAYASHI
KATO YOSHIDA YAMADA SASAKI YAMAGUCHI MATSUMOTO INOUE KIMURA HAYASHI SHIMIZU KIM LEE PARK
CHOI JUNG KANG CHO YOON JANG LIM HAN OH SEO SHIN KWON HWANG AHN SONG NGUYEN TRAN LE PHAM
HOANG PHAN VU VO DANG BUI DO HO NGO DUONG LY SINGH KUMAR SHARMA PATEL GUPTA REDDY RAO
IYER NAIR MENON CHATTERJEE BANERJEE MUKHERJEE DAS BOSE KHAN AHMADI HOSSEINI MOHAMMADI
REZAEI KARIMI MOUSAVI JAFARI SANTOSO WIJAYA SUSANTO HALIM SETIAWAN DELACRUZ REYES
BAUTISTA VILLANUEVA AQUINO RAMOS MENDOZA CASTILLO MORALES ORTIZ GUTIERREZ CHAVEZ RAMIREZ
FLORES RIVERA TORRES VARGAS HERRERA MEDINA AGUILAR JIMENEZ RUIZ HANSEN JOHANSEN OLSEN
LARSEN ANDERSEN PEDERSEN NIELSEN KRISTIANSEN JENSEN KARLSSON NILSSON LARSSON OLSSON
PERSSON SVENSSON GUSTAFSSON PETTERSSON JOHANSSON KORHONEN VIRTANEN MAKINEN NIEMINEN
MAKELA HAMALAINEN LAINE HEIKKINEN KOSKINEN JARVINEN TAMM SAAR SEPP MAGI KASK KUUSK
OUEDRAOGO SAWADOGO COMPAORE ZONGO KABORE NIKIEMA MENSAH ASANTE BOATENG OWUSU APPIAH
DEVRIES JANSEN DEJONG VANDENBERG BAKKER VISSER SMIT MEIJER DEBOER MULDER DEGROOT BOS
VOS PETERS HENDRIKS PEETERS JANSSENS MAES JACOBS MERTENS WILLEMS CLAES GOOSSENS WOUTERS
GRUBER HUBER BAUMGARTNER STEINER MOSER MAYER HOFER LEITNER BERGER FUCHS ECKER SCHMID
MEIER KELLER BRUNNER GERBER FREI WIDMER ZIMMERLI ABRAHAMYAN GRIGORYAN HARUTYUNYAN
BERIDZE KAPANADZE GELASHVILI MAISURADZE ALIYEV MAMMADOV HASANOV NAZARBAYEV ABDULLAEV
KARIMOV RAHMONOV JONSDOTTIR SIGURDSSON GUDMUNDSSON DEOLIVEIRA DASILVA DOSSANTOS
VANDERMEER OCONNELL MACDONALD FITZGERALD SAINTEXUPERY LAROCHEFOUCAULD
""".split()

GIVEN = """
ANNA MARIA ERIKA CORINNE MARI LIIS JEAN PIERRE MARIE CLAIRE SOPHIE CAMILLE LEA MANON CHLOE
EMMA LOUISE JULIE ISABELLE NATHALIE CATHERINE FRANCOISE ANNE CHRISTINE MONIQUE NICOLAS
THOMAS JULIEN ANTOINE PHILIPPE FRANCOIS LUC OLIVIER CHRISTOPHE LAURENT STEPHANE PATRICK
JOSE JUAN CARLOS LUIS MIGUEL JAVIER ANTONIO MANUEL FRANCISCO DAVID PABLO ALEJANDRO
CARMEN LUCIA ELENA PILAR DOLORES ROSA TERESA JOAO PEDRO PAULO TIAGO RICARDO ANA BEATRIZ
INES GIUSEPPE GIOVANNI MARCO LUCA ALESSANDRO FRANCESCO MATTEO LORENZO GIULIA CHIARA
FRANCESCA SARA VALENTINA HANS KLAUS JUERGEN STEFAN MICHAEL ANDREAS WOLFGANG UWE PETER
FRANK SABINE PETRA MONIKA URSULA BIRGIT KATRIN JOHN JAMES ROBERT WILLIAM RICHARD JOSEPH
CHARLES MARY PATRICIA JENNIFER LINDA ELIZABETH BARBARA SUSAN JESSICA SARAH KAREN SEAN
PATRICK AOIFE SIOBHAN NIAMH PIOTR KRZYSZTOF ANDRZEJ TOMASZ PAWEL AGNIESZKA KATARZYNA
MALGORZATA JAN JIRI PETR PAVEL JANA EVA HANA LASZLO ISTVAN ZOLTAN ERZSEBET KATALIN ION
GHEORGHE VASILE ELENA IOANA MIHAELA ALEXANDER SERGEI DMITRY ANDREI ALEXEI IVAN OLGA
TATIANA NATALIA SVETLANA IRINA EKATERINA OKSANA OLENA TARAS BOHDAN DIMITRIOS GEORGIOS
KONSTANTINOS ELENI MARIA MEHMET MUSTAFA AHMET ALI HUSEYIN FATMA AYSE EMINE HATICE ZEYNEP
MOHAMMED MOHAMED AHMED YOUSSEF HAMZA OMAR KARIM RACHID SAID ABDELLAH FATIMA KHADIJA
AICHA ZINEB SALMA NADIA LEILA HIND MERYEM IMANE SOUKAINA YASMINE ABDELKADER MUSTAPHA
KOUADIO KONAN AMENAN AYA ADJOA AKISSI YAWA KOFFI KOUAKOU AMADOU MAMADOU IBRAHIMA MOUSSA
OUSMANE ABDOULAYE SEYDOU AWA FATOUMATA MARIAM AMINATA ADAMA SEKOU CHIDI NGOZI OLUWASEUN
FUNMILAYO EMEKA TUNDE WANJIRU AKINYI JABULANI THANDIWE SIPHO NOMVULA WEI FANG XIAOMING
JING YING HUI LEI TAO HIROSHI TAKESHI KENJI YUKI HARUTO SAKURA YUI AOI MINJUN SEOYEON
JIWOO HYUN MINH ANH TUAN LINH HUONG THANH RAHUL AMIT PRIYA ANJALI SUNITA RAJESH VIJAY
ARJUN DEEPIKA REZA FARHAD MARYAM ZAHRA BUDI SITI DEWI AGUS MARIA JOSE CRISTINA GABRIEL
JOSEFINA GUADALUPE ALEJANDRA FERNANDA SANTIAGO MATEO SEBASTIAN VALERIA DANIELA LARS
ERIK NILS SVEN INGRID ASTRID KARIN BIRGITTA MATTI JUHA KARI TIINA ANNELI KADRI KATRIN
KWAME KOFI AKOSUA ABENA PIETER JOHANNES WILLEM SANNE LIEKE MARIEKE GOEDELE DIRK
ARMEN ANAHIT NINO GIORGI LEYLA RASHID GULNARA SIGRUN GUDRUN BJORN EINAR
""".split()

# ISO 3166 alpha-3 codes, the ICAO codes of organisations and the padded code of Germany.
COUNTRIES = """
FRA DEU ESP PRT ITA BEL NLD LUX AUT CHE GBR IRL USA CAN MEX BRA ARG CHL COL PER VEN
MAR DZA TUN EGY LBY SEN CIV MLI BFA NER GIN CMR GAB COG COD NGA GHA KEN ETH ZAF TZA
UGA RWA MDG POL CZE SVK HUN ROU BGR GRC TUR RUS UKR BLR LTU LVA EST FIN SWE NOR DNK
ISL CHN JPN KOR PRK VNM THA MYS SGP IDN PHL IND PAK BGD LKA NPL IRN IRQ SYR LBN JOR
ISR SAU ARE QAT KWT OMN YEM AUS NZL ARM GEO AZE KAZ UZB TJK KGZ MNG HRV SRB SVN BIH
MKD ALB MNE CYP MLT AND MCO UTO GBD GBN GBO GBP GBS UNO UNA XXA XXB XXC XXX EUE
""".split() + ["D<<"] * 6

DOC_CODES_TD3 = ["P<"] * 12 + ["PA", "PB", "PD", "PE", "PM", "PO", "PS", "PT", "PL", "PR"]
DOC_CODES_CARD = ["ID", "I<", "IR", "IP", "IT", "IO", "AC", "C<", "CR", "ID", "ID", "I<"]
DOC_CODES_VISA = ["V<", "VA", "VB", "VC", "VD", "VE"]


def check_digit(text):
    """ICAO 9303 check digit: weights 7, 3, 1 over the character values."""
    total = 0
    for i, c in enumerate(text):
        if c.isdigit():
            value = int(c)
        elif "A" <= c <= "Z":
            value = ord(c) - 55
        else:
            value = 0
        total += value * (7, 3, 1)[i % 3]
    return str(total % 10)


# Characters the model mixes up: in fields where letters and digits may both stand only the
# glyph tells them apart.
CONFUSABLE = "O0D0B8Q0OD8B"
NAME_LETTERS_CONFUSABLE = "ODBQ"


class ZoneMaker:
    def __init__(self, rng, confusable=False):
        self.rng = rng
        # More O/0, D/0, B/8 in numbers and optional data, and names rich in O, D, B, Q.
        self.confusable = confusable

    # --- fields ---------------------------------------------------------------------------
    def country(self):
        return self.rng.choice(COUNTRIES)

    def random_name(self, low=2, high=12):
        """A made-up name so that the model sees letter sequences no name list holds."""
        vowels, consonants = "AEIOUY", "BCDFGHJKLMNPQRSTVWXZ"
        n = self.rng.randint(low, high)
        if self.rng.random() < 0.15:
            return "".join(self.rng.choice(LETTERS) for _ in range(n))
        if self.confusable and self.rng.random() < 0.6:
            vowels, consonants = "AEIOUYOOO", "BCDFGHJKLMNPQRSTVWXZBBDDDQQ"
        out = []
        use_vowel = self.rng.random() < 0.5
        while len(out) < n:
            out.append(self.rng.choice(vowels if use_vowel else consonants))
            use_vowel = not use_vowel if self.rng.random() < 0.8 else use_vowel
        return "".join(out)

    def surname(self):
        if self.confusable and self.rng.random() < 0.5:
            return self.confusable_name(SURNAMES, 3, 14)
        r = self.rng.random()
        if r < 0.65:
            name = self.rng.choice(SURNAMES)
        elif r < 0.85:
            name = self.random_name(2, 14)
        else:  # compound surnames: "GARCIA<LOPEZ", "VAN<DER<BERG"
            parts = [self.rng.choice(SURNAMES) for _ in range(self.rng.randint(2, 3))]
            name = "<".join(parts)
        if self.rng.random() < 0.05:
            name = self.rng.choice(["VAN<", "DE<", "DA<", "DI<", "EL<", "AL<", "MAC<", "O<", "BEN<"]) + name
        return name

    def confusable_name(self, names, low, high):
        """A listed name holding O, D, B or Q, or a made-up one full of them."""
        if self.rng.random() < 0.6:
            rich = [n for n in names if any(c in NAME_LETTERS_CONFUSABLE for c in n)]
            return self.rng.choice(rich)
        return self.random_name(low, high)

    def given_names(self):
        count = self.rng.choices([0, 1, 2, 3, 4], weights=[4, 50, 30, 12, 4])[0]
        names = []
        for _ in range(count):
            if self.confusable and self.rng.random() < 0.5:
                names.append(self.confusable_name(GIVEN, 2, 10))
                continue
            names.append(self.rng.choice(GIVEN) if self.rng.random() < 0.75 else self.random_name(2, 10))
        return "<".join(names)

    def name_field(self, width):
        """Surname, "<<", given names, padded with fillers or cut at the field's width."""
        surname, given = self.surname(), self.given_names()
        text = surname + ("<<" + given if given else "")
        if self.rng.random() < 0.08:  # long names: the zone cuts them
            text = surname + "<<" + "<".join(self.rng.choice(GIVEN) for _ in range(6))
        return text[:width].ljust(width, "<")

    def date(self, low_year, high_year):
        y = self.rng.randint(low_year, high_year)
        m = self.rng.randint(1, 12)
        d = self.rng.randint(1, 28 if m == 2 else 30)
        return f"{y % 100:02d}{m:02d}{d:02d}"

    def confusable_run(self, n):
        return "".join(self.rng.choice(CONFUSABLE + LETTERS + DIGITS) if self.rng.random() < 0.3
                       else self.rng.choice(CONFUSABLE) for _ in range(n))

    def document_number(self, width=9):
        if self.confusable and self.rng.random() < 0.7:
            if self.rng.random() < 0.85:
                return self.confusable_run(width)
            return self.confusable_run(self.rng.randint(5, width - 1)).ljust(width, "<")
        style = self.rng.random()
        if style < 0.35:
            body = "".join(self.rng.choice(DIGITS) for _ in range(width))
        elif style < 0.6:
            body = "".join(self.rng.choice(LETTERS) for _ in range(2)) + "".join(
                self.rng.choice(DIGITS) for _ in range(width - 2))
        elif style < 0.9:
            body = "".join(self.rng.choice(LETTERS + DIGITS + "O0O0") for _ in range(width))
        else:  # shorter numbers are padded with fillers
            n = self.rng.randint(5, width - 1)
            body = "".join(self.rng.choice(LETTERS + DIGITS) for _ in range(n)).ljust(width, "<")
        return body

    def optional(self, width):
        if self.confusable and self.rng.random() < 0.6:
            return self.confusable_run(self.rng.randint(1, width)).ljust(width, "<")
        r = self.rng.random()
        if r < 0.45:
            return "<" * width
        if r < 0.75:
            n = self.rng.randint(1, width)
            body = "".join(self.rng.choice(DIGITS + LETTERS) for _ in range(n))
        else:
            n = self.rng.randint(1, width)
            body = "".join(self.rng.choice(DIGITS) for _ in range(n))
        return body.ljust(width, "<")

    def sex(self):
        return self.rng.choices("MF<X", weights=[45, 45, 8, 2])[0]

    def birth(self):
        return self.date(1925, 2024)

    def expiry(self):
        if self.rng.random() < 0.02:
            return "<<<<<<"
        return self.date(1995, 2045)

    @staticmethod
    def with_check(field):
        return field + ("<" if field == "<" * len(field) and len(field) == 6 else check_digit(field))

    # --- zones ------------------------------------------------------------------------------
    def td3(self):
        visa = self.rng.random() < 0.12
        code = self.rng.choice(DOC_CODES_VISA if visa else DOC_CODES_TD3)
        line1 = code + self.country() + self.name_field(39)
        number = self.document_number()
        head = number + check_digit(number) + self.country()
        birth, sex, expiry = self.birth(), self.sex(), self.expiry()
        dates = birth + check_digit(birth) + sex + self.with_check(expiry)
        if visa:
            line2 = head + dates + self.optional(16)
        else:
            personal = self.optional(14)
            personal_check = "<" if personal == "<" * 14 and self.rng.random() < 0.5 else check_digit(personal)
            line2 = head + dates + personal + personal_check
            composite = line2[0:10] + line2[13:20] + line2[21:43]
            line2 += check_digit(composite)
        return [line1, line2]

    def td2(self):
        visa = self.rng.random() < 0.15
        code = self.rng.choice(DOC_CODES_VISA if visa else DOC_CODES_CARD)
        line1 = code + self.country() + self.name_field(31)
        number = self.document_number()
        head = number + check_digit(number) + self.country()
        birth, sex, expiry = self.birth(), self.sex(), self.expiry()
        dates = birth + check_digit(birth) + sex + self.with_check(expiry)
        if visa:
            line2 = head + dates + self.optional(8)
        else:
            line2 = head + dates + self.optional(7)
            composite = line2[0:10] + line2[13:20] + line2[21:35]
            line2 += check_digit(composite)
        return [line1, line2]

    def td1(self):
        code = self.rng.choice(DOC_CODES_CARD)
        number = self.document_number()
        line1 = code + self.country() + number + check_digit(number) + self.optional(15)
        birth, sex, expiry = self.birth(), self.sex(), self.expiry()
        line2 = birth + check_digit(birth) + sex + self.with_check(expiry) + self.country() + self.optional(11)
        composite = line1[5:30] + line2[0:7] + line2[8:15] + line2[18:29]
        line2 += check_digit(composite)
        line3 = self.name_field(30)
        return [line1, line2, line3]

    def french_card(self):
        surname = self.surname()[:25].ljust(25, "<")
        office = "<" * 6 if self.rng.random() < 0.5 else "".join(self.rng.choice(DIGITS) for _ in range(6))
        line1 = "IDFRA" + surname + office
        number = "".join(self.rng.choice(DIGITS) for _ in range(4)) + "".join(
            self.rng.choice(DIGITS + LETTERS[:3]) for _ in range(3)) + "".join(
            self.rng.choice(DIGITS) for _ in range(5))
        given = "<<".join(self.given_names().split("<")[:3]) or self.rng.choice(GIVEN)
        given = given[:14].ljust(14, "<")
        birth = self.birth()
        line2 = number + check_digit(number) + given + birth + check_digit(birth) + self.rng.choice("MF")
        line2 += check_digit(line1 + line2)
        return [line1, line2]

    def unstructured(self):
        """Lines that follow no layout: random characters, or text broken by long filler runs."""
        width = self.rng.choice([30, 36, 44, 44])
        r = self.rng.random()
        if self.confusable and r < 0.3:
            return [self.confusable_run(width)]
        if r < 0.5:
            weights = [1.0] * 36 + [self.rng.uniform(0.5, 8.0)]
            chars = self.rng.choices(ALPHABET, weights=weights, k=width)
            return ["".join(chars)]
        pieces = []
        while sum(len(p) for p in pieces) < width:
            if self.rng.random() < 0.5:
                pieces.append("<" * self.rng.randint(1, 15))
            else:
                pieces.append("".join(self.rng.choice(LETTERS + DIGITS) for _ in range(self.rng.randint(1, 10))))
        return ["".join(pieces)[:width]]

    def zone(self):
        kind = self.rng.choices(["td3", "td2", "td1", "fra", "free"], weights=[36, 16, 22, 8, 18])[0]
        return {"td3": self.td3, "td2": self.td2, "td1": self.td1, "fra": self.french_card,
                "free": self.unstructured}[kind]()


def page_settings(rng):
    """text2image settings of one page: face, size, resolution, letter spacing, line gap."""
    face = "OCRBS" if rng.random() < 0.15 else "OCRB"
    ptsize = rng.choice([10, 11, 12, 13, 14])
    resolution = rng.choice([150, 200, 250, 300, 300, 300])
    spacing = round(rng.choice([0.0, 0.0, rng.uniform(0.0, 0.25)]), 3)
    cap_px = ptsize / 72.0 * resolution * 0.7
    leading = int(cap_px * rng.uniform(0.35, 1.3))
    return face, ptsize, resolution, spacing, leading


# Faces for real print (--wide): OCR-B in its regular, sharp and oblique cuts, and the monospaced
# faces that cards printed without OCR-B come close to. Keys are train.sh's face names.
WIDE_FACES = [("OCRB", 40), ("OCRBS", 12), ("OCRBL", 4), ("DEJAVUMONO", 8), ("DEJAVUMONOBOLD", 5),
              ("FREEMONO", 6), ("FREEMONOBOLD", 6), ("LIBERATIONMONO", 8), ("LIBERATIONMONOBOLD", 5),
              ("NOTOMONO", 6)]


def wide_page_settings(rng):
    """Like page_settings, over many faces and a wider range of sizes, spacings and line gaps."""
    face = rng.choices([f for f, _ in WIDE_FACES], weights=[w for _, w in WIDE_FACES])[0]
    ptsize = rng.choice([8, 9, 10, 11, 12, 13, 14, 16])
    resolution = rng.choice([150, 200, 250, 300, 300])
    spacing = round(rng.choice([0.0, 0.0, rng.uniform(0.0, 0.3)]), 3)
    cap_px = ptsize / 72.0 * resolution * 0.7
    leading = int(cap_px * rng.uniform(0.3, 1.5))
    return face, ptsize, resolution, spacing, leading


def scanned_page_settings(rng):
    """OCR-B as card printers print zones: the regular cut mostly, sizes near the zone's own, letter
    spacing from a touch tight to loose (mrz_linegen --scanned varies the widths and the size)."""
    face = rng.choices(["OCRB", "OCRBS"], weights=[80, 20])[0]
    ptsize = rng.choice([10, 11, 12])
    resolution = 300
    spacing = round(rng.uniform(0.0, 0.15), 3)
    cap_px = ptsize / 72.0 * resolution * 0.7
    leading = int(cap_px * rng.uniform(0.5, 1.3))
    return face, ptsize, resolution, spacing, leading


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--zones", type=int, required=True, help="number of zones (documents)")
    parser.add_argument("--zones-per-page", type=int, default=8)
    parser.add_argument("--out", required=True)
    parser.add_argument("--confusable", action="store_true",
                        help="numbers, optional data and names full of O/0, D/0, B/8, Q")
    parser.add_argument("--wide", action="store_true",
                        help="render pages in many OCR-B cuts and monospaced faces, more sizes")
    parser.add_argument("--scanned", action="store_true",
                        help="render pages in OCR-B as card printers print zones (for scanned print)")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    maker = ZoneMaker(rng, args.confusable)
    pages_dir = os.path.join(args.out, "pages")
    os.makedirs(pages_dir, exist_ok=True)
    manifest = open(os.path.join(args.out, "pages.tsv"), "w")
    page = 0
    made = 0
    while made < args.zones:
        lines = []
        for _ in range(min(args.zones_per_page, args.zones - made)):
            for line in maker.zone():
                assert all(c in ALPHABET for c in line), line
                lines.append(line)
            made += 1
        name = f"{page:05d}"
        with open(os.path.join(pages_dir, name + ".txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        settings = wide_page_settings if args.wide else scanned_page_settings if args.scanned else page_settings
        face, ptsize, resolution, spacing, leading = settings(rng)
        manifest.write(f"{name}\t{face}\t{ptsize}\t{resolution}\t{spacing}\t{leading}\t{rng.randrange(1 << 30)}\n")
        page += 1
    manifest.close()


if __name__ == "__main__":
    main()
