
From: Ingrid Halvorsen <ingrid@fjordnet.example>
To: Tomas Berg <tomas@kystpost.example>
Subject: Minutes of the club meeting
Date: Mon, 3 Mar 1997 18:42:10 +0100

Tomas,

the minutes from Thursday are below. We agreed to move the
spring outing to the second Saturday in May.

Ingrid


From: Tomas Berg <tomas@kystpost.example>
To: Ingrid Halvorsen <ingrid@fjordnet.example>
Subject: Re: Minutes of the club meeting
Date: Tue, 4 Mar 1997 07:15:33 +0100

Thanks. Greetings from Jørgen, who cannot come in May.

Tomas

From: BBS Sysop <sysop@waffle.example>
To: All users
Subject: Nightly mail exchange
Date: Wed, 5 Mar 1997 02:00:00 +0100

The mail exchange now runs at 02:00 every night.
This message ends without an empty line.
