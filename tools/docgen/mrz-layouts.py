#!/usr/bin/env python3
"""Writes the layouts of documents with a machine-readable zone (layouts/mrz-*.json) from the
holders listed in mrz-holders.json.

    tools/docgen/mrz-layouts.py [--holders FILE] [--out DIR]

Four page designs: a passport data page (TD3, 2 x 44), a TD2 card (2 x 36), the back of a TD1
card (3 x 30) and the front of the French identity card of 1995 (its own 2 x 36 zone). A TD1 card
may have the holder's picture, a line of print or security print (`above_zone`: "picture",
"text", "pattern") right above or behind its zone; a picture placed by `picture` (x, w, h, gap,
tone, frame) stands 0 to 3 pixels above the zone's first line, wider or narrower than the zone's
indent. ICAO zones
are left to docgen's `compose` (check digits, cut names, expected fields); the French zone is
composed here, with its expected fields written into the layout.
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FACE = "data/faces/astronaut.png"
FACE_CROP = [115, 0, 226, 290]
LABEL = "#4C5C66"


def check_digit(text):
    total = 0
    for i, c in enumerate(text):
        if "A" <= c <= "Z":
            worth = ord(c) - 55
        elif "0" <= c <= "9":
            worth = ord(c) - 48
        else:
            worth = 0
        total += worth * (7, 3, 1)[i % 3]
    return str(total % 10)


def zone_text(value):
    out = "".join("<" if c in " -'" else c for c in value.upper())
    bad = [c for c in out if not (c.isascii() and (c.isalnum() or c == "<"))]
    if bad:
        raise ValueError("a zone cannot carry %r (in %r)" % (bad[0], value))
    return out


def fit(value, length):
    return (value + "<" * length)[:length]


def dotted(iso):
    year, month, day = iso.split("-")
    return "%s.%s.%s" % (day, month, year)


def yymmdd(iso):
    return iso[2:4] + iso[5:7] + iso[8:10]


def readable(zone):
    """A name field as the French card's parser reads it: fillers to blanks, ends trimmed."""
    return zone.replace("<", " ").strip()


def french_zone(zone):
    """The two lines of the French identity card (1995 model) and the fields a reader finds."""
    surname = fit(zone_text(zone["surname"]), 25)
    line1 = "IDFRA" + surname + fit(zone["office"], 6)
    number = zone["document_number"]
    if len(number) != 12:
        raise ValueError("a French card number has 12 characters: " + number)
    given = fit("<<".join(zone_text(name) for name in zone["given_names"]), 14)
    birth = yymmdd(zone["birth_date"])
    start = number + check_digit(number) + given + birth + check_digit(birth) + zone["sex"]
    line2 = start + check_digit(line1 + start)
    assert len(line1) == 36 and len(line2) == 36
    fields = {
        "mrz_type": "ID", "document_number": number, "cin_id": "", "first_name": readable(given),
        "last_name": readable(surname), "country_code": "FRA", "nationality": "FRA",
        "birth_date": dotted(zone["birth_date"]), "sex": zone["sex"],
    }
    return [line1, line2], fields


def background(palette, seed_angle):
    paper, tint, lines = palette
    return {
        "color": paper,
        "textures": [
            {"kind": "gradient", "color": tint, "angle": seed_angle, "opacity": 0.85},
            {"kind": "guilloche", "color": lines, "lines": 28, "amplitude": 24, "period": 220, "width": 1.1,
             "opacity": 0.26},
            {"kind": "guilloche", "color": lines, "lines": 10, "amplitude": 55, "period": 480, "width": 1.3,
             "opacity": 0.16},
            {"kind": "noise", "amount": 0.025},
        ],
    }


def text(value, x, y, size, **more):
    item = {"type": "text", "text": value, "x": x, "y": y, "size": size}
    item.update(more)
    return item


def labelled(label, value, x, y, label_size, value_size):
    return [text(label, x, y, label_size, color=LABEL),
            text(value, x, y + label_size + 5, value_size, font="sans-bold")]


def photo(x, y, w, h):
    return [{"type": "photo", "file": FACE, "crop": FACE_CROP, "x": x, "y": y, "w": w, "h": h},
            {"type": "rect", "x": x, "y": y, "w": w, "h": h, "border": "#4A5A60", "border_width": 2}]


# Where the first line's capitals start under the top of a 36-pixel zone.
CAPITALS_BELOW_ZONE_TOP = 6


def picture_on_zone(picture, capitals_top):
    """The holder's picture over a TD1 zone as many cards print it: at the left, its lower edge
    `gap` pixels (0 to 3) above the first line's capitals, reaching left of the zone's start or
    starting over its first characters (`x`, `w`, `h`). A "dark" picture is printed in greys and
    darker (as engraved pictures are), its lower part a wide dark mass; a "light" one in colour;
    `frame` adds a thin border."""
    x, w, h = picture["x"], picture["w"], picture.get("h", 200)
    y = capitals_top - picture["gap"] - h
    dark = picture.get("tone", "dark") == "dark"
    items = [{"type": "photo", "file": FACE, "crop": FACE_CROP, "x": x, "y": y, "w": w, "h": h, "grey": dark}]
    if dark:
        items.append({"type": "rect", "x": x, "y": y, "w": w, "h": h, "color": "#000000", "opacity": 0.55})
    if picture.get("frame"):
        items.append({"type": "rect", "x": x, "y": y, "w": w, "h": h, "border": "#4A5A60", "border_width": 2})
    return items


def visual(doc, key, fallback):
    return doc.get("visual", {}).get(key, fallback)


def sex_letter(zone):
    return {"M": "M", "F": "F"}.get(zone.get("sex", "<"), "X")


def passport(doc):
    z = doc["zone"]
    w, h = 1250, 880
    items = [
        {"type": "rect", "x": 0, "y": 0, "w": w, "h": 92, "color": doc["palette"][2], "opacity": 0.9},
        text(doc["state_name"], 0, 12, 38, width=w, align="center", font="sans-bold", color="#FFFFFF",
             letter_spacing=4),
        text(doc["title"], 0, 60, 20, width=w, align="center", color="#F4F6F8", letter_spacing=3),
    ]
    items += photo(55, 130, 300, 386)
    items += labelled("Type", "P", 400, 112, 17, 28)
    items += labelled("Code", z["issuing_state"], 520, 112, 17, 28)
    items += labelled("Passport No.", z["document_number"], 760, 112, 17, 28)
    items += labelled("Surname / Nom", visual(doc, "surname", z["surname"]), 400, 182, 17, 28)
    items += labelled("Given names / Prénoms", visual(doc, "given_names", z["given_names"]), 400, 246, 17, 28)
    items += labelled("Nationality / Nationalité", visual(doc, "nationality", z.get("nationality", "")), 400, 310, 17, 28)
    items += labelled("Date of birth / Date de naissance", dotted(z["birth_date"]), 400, 374, 17, 28)
    items += labelled("Sex / Sexe", visual(doc, "sex", sex_letter(z)), 820, 374, 17, 28)
    items += labelled("Place of birth / Lieu de naissance", visual(doc, "birth_place", ""), 400, 438, 17, 28)
    items += labelled("Date of issue / Date de délivrance", visual(doc, "issue_date", ""), 400, 502, 17, 28)
    items += labelled("Date of expiry / Date d'expiration", dotted(z["expiry_date"]), 820, 502, 17, 28)
    items += labelled("Authority / Autorité", visual(doc, "authority", ""), 55, 550, 17, 26)
    items += [
        {"type": "rect", "x": 0, "y": 650, "w": w, "h": 230, "color": "#FFFFFF", "opacity": 0.5},
        {"type": "mrz", "x": 66, "y": 690, "size": 42, "line_height": 1.75, "width": 1118, "compose": z},
    ]
    return [w, h], items, None


def td2(doc):
    z = doc["zone"]
    w, h = 1050, 740
    items = [
        {"type": "rect", "x": 0, "y": 0, "w": w, "h": 84, "color": doc["palette"][2], "opacity": 0.9},
        text(doc["state_name"], 0, 10, 34, width=w, align="center", font="sans-bold", color="#FFFFFF",
             letter_spacing=3),
        text(doc["title"], 0, 54, 19, width=w, align="center", color="#F4F6F8", letter_spacing=2),
    ]
    items += photo(40, 112, 250, 322)
    items += labelled("Surname / Nom", visual(doc, "surname", z["surname"]), 320, 104, 16, 26)
    items += labelled("Given names / Prénoms", visual(doc, "given_names", z["given_names"]), 320, 164, 16, 26)
    items += labelled("Nationality", visual(doc, "nationality", z.get("nationality", z["issuing_state"])), 320, 224, 16, 24)
    items += labelled("Sex", sex_letter(z), 820, 224, 16, 24)
    items += labelled("Date of birth", dotted(z["birth_date"]), 320, 282, 16, 24)
    items += labelled("Document No.", z["document_number"], 640, 282, 16, 24)
    items += labelled("Place of birth", visual(doc, "birth_place", ""), 320, 340, 16, 24)
    items += labelled("Issued by", visual(doc, "authority", ""), 320, 398, 16, 24)
    items += labelled("Valid until", dotted(z["expiry_date"]), 820, 398, 16, 24)
    items += [
        {"type": "rect", "x": 0, "y": 535, "w": w, "h": 205, "color": "#FFFFFF", "opacity": 0.5},
        {"type": "mrz", "x": 44, "y": 562, "size": 40, "line_height": 1.7, "width": 962, "compose": z},
    ]
    return [w, h], items, None


def td1(doc):
    z = doc["zone"]
    w, h = 856, 540
    zone_y = 352
    # Where the zone's first line starts its capitals: print "touching" the zone ends here.
    zone_ink = zone_y + 4
    above = doc.get("above_zone")
    text_x = 214 if above == "picture" else 34
    if above == "picture" and "picture" in doc:
        text_x = max(text_x, doc["picture"]["x"] + doc["picture"]["w"] + 20)
    items = [
        text(doc["state_name"], 34, 20, 22, font="sans-bold", color="#2F3D46"),
        text(doc["title"], 34, 50, 16, color=LABEL),
    ]
    y = 96
    for line in doc.get("back", []):
        items.append(text(line, text_x, y, 21, font="sans"))
        y += 36
    items.append({"type": "rect", "x": 660, "y": 24, "w": 160, "h": 150, "border": doc["palette"][2],
                  "border_width": 2, "radius": 10, "opacity": 0.7})
    if above == "pattern":
        # Security print running on under the zone, no plain band to set it apart.
        items.append({"type": "guilloche", "x": 0, "y": 300, "w": w, "h": 240, "color": doc["palette"][2],
                      "lines": 22, "amplitude": 16, "period": 150, "width": 1.6, "opacity": 0.6})
    else:
        items.append({"type": "rect", "x": 0, "y": 336, "w": w, "h": 204, "color": "#FFFFFF", "opacity": 0.5})
    if above == "picture" and "picture" in doc:
        items += picture_on_zone(doc["picture"], zone_y + CAPITALS_BELOW_ZONE_TOP)
    elif above == "picture":
        # The holder's picture standing on the zone's first line.
        items += photo(38, zone_ink - 200, 156, 200)
    elif above == "text":
        # A line of small print whose descenders reach the zone's first line.
        items.append(text(doc.get("above_text", "SIGNATURE DU TITULAIRE / HOLDER'S SIGNATURE"), 38, zone_ink - 17, 16,
                          color="#2F3D46"))
        items.append({"type": "line", "x1": 470, "y1": zone_ink - 6, "x2": 700, "y2": zone_ink - 30, "color": "#1B2A5A",
                      "width": 2})
    items.append({"type": "mrz", "x": 38, "y": zone_y, "size": 36, "line_height": 1.48, "width": 780, "compose": z})
    return [w, h], items, None


def fra1995(doc):
    lines, fields = french_zone(doc["zone"])
    z = doc["zone"]
    w, h = 856, 540
    items = [
        text("RÉPUBLIQUE FRANÇAISE", 0, 14, 24, width=w, align="center", font="sans-bold", color="#2A3F7A",
             letter_spacing=2),
        text("CARTE NATIONALE D'IDENTITÉ N° : " + z["document_number"], 250, 54, 19, font="sans-bold"),
        text("Nationalité Française", 250, 80, 17, color=LABEL),
    ]
    items += photo(28, 60, 200, 258)
    items += [
        text("Nom : " + visual(doc, "surname", z["surname"]), 250, 112, 22, font="sans-bold"),
        text("Prénom(s) : " + visual(doc, "given_names", ", ".join(z["given_names"])), 250, 150, 20),
        text("Sexe : " + z["sex"], 250, 186, 20),
        text("Né(e) le : " + dotted(z["birth_date"]), 450, 186, 20),
        text("à : " + visual(doc, "birth_place", ""), 250, 222, 20),
        text("Taille : " + visual(doc, "height", ""), 250, 258, 20),
        text("Signature du titulaire :", 560, 258, 15, color=LABEL),
        {"type": "line", "x1": 580, "y1": 320, "x2": 760, "y2": 298, "color": "#1B2A5A", "width": 2},
        {"type": "rect", "x": 0, "y": 392, "w": w, "h": 148, "color": "#FFFFFF", "opacity": 0.55},
        {"type": "mrz", "x": 26, "y": 410, "size": 31, "line_height": 1.6, "width": 804, "lines": lines},
    ]
    return [w, h], items, fields


TEMPLATES = {"passport": passport, "td2": td2, "td1": td1, "fra1995": fra1995}
DEFAULT_PALETTE = ["#EDF0F2", "#F3ECE2", "#7F98AA"]


def layout_of(doc, seed):
    doc.setdefault("palette", DEFAULT_PALETTE)
    size, items, fields = TEMPLATES[doc["template"]](doc)
    kind = {"passport": "passport data page (TD3)", "td2": "TD2 card", "td1": "back of a TD1 card",
            "fra1995": "French identity card, 1995 model (2 x 36 zone)"}[doc["template"]]
    layout = {
        "name": "%s, %s" % (doc["id"], kind),
        "description": "Made by mrz-layouts.py from mrz-holders.json; read as document type %s, %s." % (
            doc["type"], "accepted" if doc["accepted"] else "a zone no document side accepts"),
        "size": size,
        "seed": seed,
        "background": background(doc["palette"], 15 + 11 * seed),
        "items": items,
    }
    if fields:
        layout["fields"] = fields
    return layout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--holders", default=os.path.join(HERE, "mrz-holders.json"))
    parser.add_argument("--out", default=os.path.join(HERE, "layouts"))
    args = parser.parse_args()
    with open(args.holders, encoding="utf-8") as f:
        documents = json.load(f)["documents"]
    for seed, doc in enumerate(documents, start=1):
        path = os.path.join(args.out, "mrz-%s.json" % doc["id"])
        with open(path, "w", encoding="utf-8") as f:
            json.dump(layout_of(doc, seed), f, ensure_ascii=False, indent=1)
            f.write("\n")
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
