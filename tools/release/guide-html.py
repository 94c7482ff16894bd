"""guide-html.py GUIDE.md OUT.html: the guide as a page that Windows opens in
the browser on a double click. Made with Debian's python3-markdown (tables
included); links to the other pages' .md point at their .html, pictures stay
beside the page. The same guide gives the same page, byte for byte."""
import html
import re
import sys

import markdown

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding="utf-8") as f:
    text = f.read()
title = next((line[2:].strip() for line in text.splitlines() if line.startswith("# ")), "Lumbreval")
body = markdown.markdown(text, extensions=["tables"], output_format="html")
body = re.sub(r'href="(guide-[a-z]+|texts)\.md"', r'href="\1.html"', body)
lang = "ja" if source.endswith("-ja.md") else "en"
page = f"""<!DOCTYPE html>
<html lang="{lang}">
<head>
<meta charset="utf-8">
<title>{html.escape(title)}</title>
<style>
body {{ font-family: "Yu Gothic UI", "Meiryo", "Segoe UI", sans-serif; line-height: 1.6; max-width: 52em; margin: 2em auto; padding: 0 1em; }}
table {{ border-collapse: collapse; }}
th, td {{ border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }}
code {{ background: #f2f2f2; padding: 0 0.2em; }}
img {{ max-width: 100%; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""
with open(target, "w", encoding="utf-8", newline="\r\n") as f:
    f.write(page)
